/*
 * Holds the table of achievements and the arithmetic between counters and levels. A counter is
 * turned into a level by a square root estimate, which is then checked against
 * achievementThreshold, so that function alone defines where a level begins. Lookups by a bad
 * index give null or an empty text instead of reading past the table.
 */
#include "game/progression/AchievementCatalogue.h"

#include <cmath>
#include <cstdio>

namespace game {

namespace {

// The position in this table is the achievement's identity: saved reward levels are keyed by it,
// and AchievementImage draws indices 10 to 13 smaller. Moving a row would tie saved levels to
// another achievement.
const AchievementEntry kAchievements[kAchievementCount] = {
    {StoreKey::BatsKilled, "Kill %d bats", "Bat1.png", 50},
    {StoreKey::SkeletonsKilled, "Kill %d skeletons", "Skeleton1.png", 50},
    {StoreKey::EyesKilled, "Kill %d eyes", "Eye1.png", 50},
    {StoreKey::SpidersKilled, "Kill %d spiders", "Spider1.png", 50},
    {StoreKey::WarriorsKilled, "Kill %d warriors", "Soldier1.png", 50},
    {StoreKey::TigersKilled, "Kill %d tigers", "Tiger1.png", 50},
    {StoreKey::PiratesKilled, "Kill %d pirates", "Pirate1.png", 50},
    {StoreKey::NinjasKilled, "Kill %d ninjas", "Ninja1.png", 50},
    {StoreKey::CaptainsKilled, "Kill %d captains", "Captain1.png", 50},
    {StoreKey::BossKilled, "Kill %d bosses", "Boss1.png", 50},
    {StoreKey::MoneysCollected, "Collect %d coins", "CoinImage.png", 500},
    {StoreKey::ChestsOpened, "Open %d chests", "Chest1.png", 50},
    {StoreKey::GemsCollected, "Collect %d gems", "Gem.png", 50},
    {StoreKey::PotionsDrinked, "Drink %d potions", "PotionFull.png", 50},
    {StoreKey::PlayedWithKnight, "Play %d times with knight", "Knight.png", 15},
    {StoreKey::PlayedWithMage, "Play %d times with mage", "Mage.png", 15},
    {StoreKey::PlayedWithWarrior, "Play %d times with warrior", "Warrior.png", 15},
    {StoreKey::SteppedOnTilesCount, "Step on %d tiles", "Tile.png", 150},
    {StoreKey::PurchasesDone, "Purchase %d times", "Goblin.png", 15},
    {StoreKey::SkillsUsed, "Use %d skills", "TrapCurse.png", 50},
};

}  // namespace

const AchievementEntry* achievementEntry(int index) {
  if (index < 0 || index >= kAchievementCount) return nullptr;
  return &kAchievements[index];
}

// The 64-bit level widens the whole product, and level * (level + 1) is even, so the halving is
// exact: step 15 at level 3 gives 15 * 3 * 4 / 2 = 90.
int64_t achievementThreshold(int step, int64_t level) { return step * level * (level + 1) / 2; }

// For count 120 and step 50, 960 / 50 is cut to 19, the root of 20 is about 4.47, and the estimate
// 1.73 becomes level 1.
int achievementLevel(int64_t count, int step) {
  if (count < 0 || step < 1) return 0;
  // The closed form floor((sqrt(8c / D + 1) - 1) / 2), in 64 bits (8c needs 35 bits), then put
  // right against the thresholds themselves in case the square root rounded across one.
  auto level = static_cast<int64_t>((std::sqrt(static_cast<double>(8 * count / step + 1)) - 1) / 2);
  while (level > 0 && achievementThreshold(step, level) > count) --level;
  while (achievementThreshold(step, level + 1) <= count) ++level;
  return static_cast<int>(level);
}

std::string achievementDescription(int index, int64_t missing) {
  const AchievementEntry* entry = achievementEntry(index);
  if (!entry) return {};
  // The formats hold one "%d"; the missing count is written in its place as a 64-bit number.
  std::string text = entry->descriptionFormat;
  size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(missing));
  return text;
}

}  // namespace game
