/*
 * Pins the spelling of save keys letter by letter, because a key that changed would no longer find
 * the values already stored under it.
 */
#include <gtest/gtest.h>

#include "game/shell/StoreKeys.h"

using namespace game;

TEST(StoreKeysTest, NamedRewardAndUpgradeKeysAreSpelledAsTheSaveHasThem) {
  EXPECT_EQ(storeKey(StoreKey::Money), "com.Ostrevik.Tarnwold.Money");
  EXPECT_EQ(storeKey(StoreKey::CurseID), "com.Ostrevik.Tarnwold.CurseID");
  EXPECT_EQ(storeKey(StoreKey::PotionsDrinked), "com.Ostrevik.Tarnwold.PotionsDrinked");
  EXPECT_EQ(achievementRewardKey(7), "com.Ostrevik.Tarnwold.AchievementLevelColectedReward7");
  EXPECT_EQ(upgradeKey(0, 1), "SS01.png");
  // Numbers are joined without padding: 0 and 10 give 010.
  EXPECT_EQ(upgradeKey(0, 10), "SS010.png");
  EXPECT_EQ(upgradeKey(1, 10), "SS110.png");
  EXPECT_EQ(upgradeKey(4, 10), "SS410.png");
  // Arguments out of range give an empty key.
  EXPECT_EQ(upgradeKey(5, 1), "");
  EXPECT_EQ(upgradeKey(0, 0), "");
}
