/*
 * Turns enum values and indices into the exact strings the progress store is asked by. The first
 * lookup builds the whole table, and callers get references into it, not copies. storeKey() needs
 * a declared enum value, while the two indexed lookups answer an index out of range with one
 * shared empty string.
 */
#include "game/shell/StoreKeys.h"

#include <array>
#include <cstdio>

namespace game {

namespace {

constexpr const char* kPrefix = "com.Ostrevik.Tarnwold.";

// Names are found by position, so they must follow the order of StoreKey. Renaming one leaves the
// value saved under the old name unread.
constexpr const char* kNames[] = {
    "SelectedHero",     "Money",          "Gem",               "Shard",           "Highscore",
    "LevelsCompleted",  "CurseDay",       "CurseID",           "PurchasesDone",   "BatsKilled",
    "SkeletonsKilled",  "EyesKilled",     "SpidersKilled",     "WarriorsKilled",  "TigersKilled",
    "PiratesKilled",    "NinjasKilled",   "CaptainsKilled",    "BossKilled",      "MoneysCollected",
    "ChestsOpened",     "GemsCollected",  "PotionsDrinked",    "PlayedWithKnight", "PlayedWithMage",
    "PlayedWithWarrior", "SteppedOnTilesCount", "SkillsUsed", "ScreenShake",
};
constexpr size_t kKeyCount = sizeof kNames / sizeof kNames[0];
// This compares only the count, so two swapped names would still pass. A key added after
// ScreenShake must be named here instead.
static_assert(kKeyCount == static_cast<size_t>(StoreKey::ScreenShake) + 1);

// Built once: the store is asked by these strings, never by strings made on the spot.
struct KeyTable {
  std::array<std::string, kKeyCount> named;
  std::array<std::string, kAchievementCount> rewards;
  std::array<std::array<std::string, kUpgradesPerTab>, kUpgradeTabs> upgrades;
  KeyTable() {
    for (size_t i = 0; i < kKeyCount; ++i) named[i] = std::string(kPrefix) + kNames[i];
    for (int i = 0; i < kAchievementCount; ++i)
      rewards[static_cast<size_t>(i)] = std::string(kPrefix) + "AchievementLevelColectedReward" + std::to_string(i);
    for (int tab = 0; tab < kUpgradeTabs; ++tab)
      for (int item = 1; item <= kUpgradesPerTab; ++item) {
        char text[16];
        // Items count from 1 but are stored from 0: tab 2, item 10 becomes "SS210.png" at
        // upgrades[2][9]. With tabs of one digit, no two pairs give the same text.
        std::snprintf(text, sizeof text, "SS%d%d.png", tab, item);
        upgrades[static_cast<size_t>(tab)][static_cast<size_t>(item - 1)] = text;
      }
  }
};

const KeyTable& table() {
  // Built on the first call, so the table is ready even for a caller that runs during static
  // initialisation.
  static const KeyTable keys;
  return keys;
}

// Lives at namespace scope because the lookups return it by reference.
const std::string kNoKey;

}  // namespace

const std::string& storeKey(StoreKey key) { return table().named[static_cast<size_t>(key)]; }

const std::string& achievementRewardKey(int index) {
  if (index < 0 || index >= kAchievementCount) return kNoKey;
  return table().rewards[static_cast<size_t>(index)];
}

const std::string& upgradeKey(int tab, int item) {
  if (tab < 0 || tab >= kUpgradeTabs || item < 1 || item > kUpgradesPerTab) return kNoKey;
  return table().upgrades[static_cast<size_t>(tab)][static_cast<size_t>(item - 1)];
}

}  // namespace game
