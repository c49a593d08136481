#pragma once

#include <string>

// The keys of the progress store: the game's save format. Every key is spelled here and only here.
namespace game {

enum class StoreKey {
  SelectedHero,
  Money,
  Gem,
  Shard,
  Highscore,
  LevelsCompleted,
  CurseDay,
  CurseID,
  PurchasesDone,
  // The lifetime counters of the achievements (the achievement catalogue says which is which).
  BatsKilled,
  SkeletonsKilled,
  EyesKilled,
  SpidersKilled,
  WarriorsKilled,
  TigersKilled,
  PiratesKilled,
  NinjasKilled,
  CaptainsKilled,
  BossKilled,
  MoneysCollected,
  ChestsOpened,
  GemsCollected,
  PotionsDrinked,
  PlayedWithKnight,
  PlayedWithMage,
  PlayedWithWarrior,
  SteppedOnTilesCount,
  SkillsUsed,
  // Settings: 1 on, 0 off; absent means on. Written by the settings panel, read where it applies.
  ScreenShake,
};

inline constexpr int kAchievementCount = 20;
inline constexpr int kUpgradeTabs = 5;       // tabs 0..4
inline constexpr int kUpgradesPerTab = 10;   // items 1..10

// "com.Ostrevik.Tarnwold.<Name>".
const std::string& storeKey(StoreKey key);
// "com.Ostrevik.Tarnwold.AchievementLevelColectedReward<index>".
const std::string& achievementRewardKey(int index);
// "SS<tab><item>.png", tab 0..4, item 1..10: an upgrade's level, and the file name of its icon.
const std::string& upgradeKey(int tab, int item);

}  // namespace game
