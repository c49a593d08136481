#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "common/GameRuntime.h"
#include "engine/Scene.h"
#include "game/run/Bridge.h"
#include "game/run/FloatingIsland.h"
#include "game/run/GameScene.h"
#include "game/combatants/Hero.h"
#include "game/combatants/Monster.h"
#include "game/hud/Buff.h"
#include "game/hud/DProgressBar.h"
#include "game/hud/GameOverTable.h"
#include "game/hud/InGameText.h"
#include "game/hud/MoneyLabel.h"
#include "game/hud/PauseTable.h"
#include "game/hud/SkillButton.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ButtonSmall.h"
#include "game/widgets/ValueField.h"
#include "game/shell/StoreKeys.h"

// A run on the headless engine: the store values, the hero and the random seed are the test's.
struct RunFixture {
  static eng::HeadlessRuntime::Options options(eng::MemoryProgressStore::Values values, int heroType, bool adsReady,
                                               long seed) {
    eng::HeadlessRuntime::Options o = gameRuntimeOptions();
    values.emplace(game::storeKey(game::StoreKey::SelectedHero), heroType);
    o.storeValues = std::move(values);
    o.adsReady = adsReady;
    o.seed = seed;
    return o;
  }

  explicit RunFixture(eng::MemoryProgressStore::Values values = {}, int heroType = 1, bool adsReady = true,
                      long seed = 1)
      : rt(options(std::move(values), heroType, adsReady, seed)) {
    eng::Scene* root = game::GameScene::createScene();
    rt.director().runWithScene(root);
    scene = root && !root->getChildren().empty() ? dynamic_cast<game::GameScene*>(root->getChildren()[0]) : nullptr;
    builtAt = rt.director().getTotalTime();
  }

  // Clock ticks (0.02 s each) since the run was built.
  long ticksSoFar() { return static_cast<long>((rt.director().getTotalTime() - builtAt) / 0.02 + 1e-6); }
  // Runs frames of 1/60 s until the run clock has ticked `count` more times.
  void ticks(int count) {
    long target = ticksSoFar() + count;
    while (ticksSoFar() < target) rt.frames(1);
  }

  bool played(const std::string& sound) const {
    const auto& events = rt.audio.events();
    return std::find(events.begin(), events.end(), "sound " + sound) != events.end();
  }
  int timesPlayed(const std::string& sound) const {
    const auto& events = rt.audio.events();
    return static_cast<int>(std::count(events.begin(), events.end(), "sound " + sound));
  }
  bool logged(const std::string& line) const {
    const auto& lines = rt.log.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int stored(game::StoreKey key) const { return value(game::storeKey(key)); }
  int value(const std::string& key) const {
    auto it = rt.store.values().find(key);
    return it == rt.store.values().end() ? 0 : it->second;
  }

  // Taps the centre of an island ahead as a player's finger would.
  void tapIsland(const game::FloatingIsland* island) { rt.tapNode(island); }

  GameRuntime rt;
  game::GameScene* scene = nullptr;
  double builtAt = 0;
};

// Empties an island and gives it the kind asked for, with no object node (enough for coins, chests,
// gems and empty islands, whose landing does not depend on the node).
inline void makeIsland(game::FloatingIsland* island, int kind) { island->resetTo(kind); }

// Puts a monster of this level on the island, its health set when asked.
inline game::Monster* putMonster(game::FloatingIsland* island, int level, float health = -1) {
  if (!island->placeMonster(level)) return nullptr;
  if (health > 0) island->monster->maxHealth = island->monster->health = health;
  return island->monster;
}
