#pragma once

// What the run scene's source files share: its draw order and the day's modifiers
// the run applies itself. Included only by the GameScene*.cpp files.

#include <string>

#include "engine/Director.h"
#include "game/combatants/Hero.h"
#include "game/combatants/Monster.h"
#include "game/hub/UpgradeCatalogue.h"
#include "game/progression/CurseCatalogue.h"
#include "game/run/GameScene.h"
#include "game/shell/SaturatingSum.h"
#include "game/shell/StoreKeys.h"

namespace game::runscene {

// The hero types and monster kinds, as their classes name them.
inline constexpr int kKnight = Hero::kKnight;
inline constexpr int kMage = Hero::kMage;
inline constexpr int kWarrior = Hero::kWarrior;
inline constexpr int kSpiderKind = Monster::kSpider;
inline constexpr int kBossKind = Monster::kBoss;

inline constexpr int kWorldZ = 0;
inline constexpr int kIslandZ = 100;
inline constexpr int kForwardIslandZ = 90;
inline constexpr int kBridgeZ = 110;
inline constexpr int kHeroZ = 200;
inline constexpr int kEffectsZ = 50;  // in the frame: over the world, under the HUD
inline constexpr int kBarZ = 300;
inline constexpr int kHudZ = 900;
inline constexpr int kTextZ = 900;
inline constexpr int kPanelZ = 999;
// The device's buzz when a blow lands on the hero, and when the hero dies.
inline constexpr int kHeroHitBuzzMs = 35;
inline constexpr int kHeroDeathBuzzMs = 300;

inline constexpr eng::Color3B kWhite{255, 255, 255};
inline constexpr eng::Color3B kYellow{255, 255, 0};
inline constexpr eng::Color3B kPoisonGreen{0, 255, 0};

inline bool multipleOfHundred(int level) { return level % 100 == 0 && level != 0; }

// The run's copies of the lifetime counters, in the order they are written back at the end.
struct CounterCopy {
  StoreKey key;
  int GameScene::*copy;
};
inline constexpr CounterCopy kKillCounters[] = {
    {StoreKey::BatsKilled, &GameScene::batsKilled},         {StoreKey::SkeletonsKilled, &GameScene::skeletonsKilled},
    {StoreKey::EyesKilled, &GameScene::eyesKilled},         {StoreKey::SpidersKilled, &GameScene::spidersKilled},
    {StoreKey::WarriorsKilled, &GameScene::warriorsKilled}, {StoreKey::TigersKilled, &GameScene::tigersKilled},
    {StoreKey::PiratesKilled, &GameScene::piratesKilled},   {StoreKey::NinjasKilled, &GameScene::ninjasKilled},
    {StoreKey::CaptainsKilled, &GameScene::captainsKilled}, {StoreKey::BossKilled, &GameScene::bossKilled},
};
inline constexpr CounterCopy kOtherCounters[] = {
    {StoreKey::ChestsOpened, &GameScene::chestsOpened},
    {StoreKey::PotionsDrinked, &GameScene::potionsDrinked},
    {StoreKey::PlayedWithKnight, &GameScene::playedWithKnight},
    {StoreKey::PlayedWithMage, &GameScene::playedWithMage},
    {StoreKey::PlayedWithWarrior, &GameScene::playedWithWarrior},
    {StoreKey::SteppedOnTilesCount, &GameScene::steppedOnTilesCount},
    {StoreKey::SkillsUsed, &GameScene::skillsUsed},
};

}  // namespace game::runscene
