#include <gtest/gtest.h>

#include <set>

#include "game/shell/StoreKeys.h"

using namespace game;

TEST(StoreKeysTest, NamedRewardAndUpgradeKeysAreSpelledAsTheSaveHasThem) {
  EXPECT_EQ(storeKey(StoreKey::Money), "com.Ostrevik.Tarnwold.Money");
  EXPECT_EQ(storeKey(StoreKey::CurseID), "com.Ostrevik.Tarnwold.CurseID");
  EXPECT_EQ(storeKey(StoreKey::PotionsDrinked), "com.Ostrevik.Tarnwold.PotionsDrinked");
  EXPECT_EQ(achievementRewardKey(7), "com.Ostrevik.Tarnwold.AchievementLevelColectedReward7");
  EXPECT_EQ(upgradeKey(0, 1), "SS01.png");
  EXPECT_EQ(upgradeKey(0, 10), "SS010.png");
  EXPECT_EQ(upgradeKey(1, 10), "SS110.png");
  EXPECT_EQ(upgradeKey(4, 10), "SS410.png");
  EXPECT_EQ(upgradeKey(5, 1), "");
  EXPECT_EQ(upgradeKey(0, 0), "");
}

TEST(StoreKeysTest, AchievementIndexesNameTheirCounters) {
  EXPECT_EQ(achievementCounterKey(0), "com.Ostrevik.Tarnwold.BatsKilled");
  EXPECT_EQ(achievementCounterKey(10), "com.Ostrevik.Tarnwold.MoneysCollected");
  EXPECT_EQ(achievementCounterKey(18), "com.Ostrevik.Tarnwold.PurchasesDone");
  EXPECT_EQ(achievementCounterKey(19), "com.Ostrevik.Tarnwold.SkillsUsed");
  std::set<std::string> all;
  for (int i = 0; i < kAchievementCount; ++i) all.insert(achievementCounterKey(i));
  EXPECT_EQ(all.size(), 20u);
  // The run copies every counter but the two it adds to and the one the hub owns.
  std::set<StoreKey> copied(kRunCounters, kRunCounters + kRunCounterCount);
  EXPECT_EQ(copied.size(), 17u);
  EXPECT_FALSE(copied.count(StoreKey::MoneysCollected));
  EXPECT_FALSE(copied.count(StoreKey::GemsCollected));
  EXPECT_FALSE(copied.count(StoreKey::PurchasesDone));
}
