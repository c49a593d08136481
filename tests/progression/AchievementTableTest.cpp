/*
 * Checks the achievement rules, the rows that show them and the panel that pays gems for them.
 * Counters are put into an in-memory store before a row or panel is built; each row derives a
 * level from its counter, and the panel adds up the levels not yet paid. A touch gets a screen
 * point and the hub's gem balance by reference, and its result tells whether the panel closed,
 * paid or refused. Most panel tests advance half a second first, because the panel slides in from
 * below the screen.
 */
#include "game/progression/AchievementTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "engine/Label.h"
#include "engine/ProgressNode.h"
#include "engine/ScrollView.h"
#include "game/progression/AchievementButton.h"
#include "game/progression/AchievementCatalogue.h"
#include "game/progression/AchievementImage.h"
#include "game/shell/StoreKeys.h"
#include "progression/PanelFixture.h"

using game::AchievementButton;
using game::AchievementTable;
using game::StoreKey;
using game::storeKey;

namespace {

// Follows the entry without a null check, so the index must lie within the catalogue, 0 to 19.
const std::string& counterKey(int index) { return game::storeKey(game::achievementEntry(index)->counter); }

// A key that was never written reads as 0, so a test that must tell absent from zero has to look
// at the values themselves.
int stored(const eng::MemoryProgressStore& store, const std::string& key) {
  auto it = store.values().find(key);
  return it == store.values().end() ? 0 : it->second;
}

// Goes by node name, and the static cast relies on that name being used for achievement rows
// alone. The rows come in child order, which the panel test compares with their catalogue indexes.
std::vector<AchievementButton*> rowsOf(const AchievementTable* panel) {
  std::vector<AchievementButton*> rows;
  for (eng::Node* child : panel->achievementList->getInnerContainer()->getChildren())
    if (child->getName() == "ACHIEVEMENTBUTTON") rows.push_back(static_cast<AchievementButton*>(child));
  return rows;
}

}  // namespace

TEST(AchievementTableCatalogueTest, EachIndexWatchesItsOwnCounterAsTheSaveSpellsIt) {
  std::set<std::string> all;
  for (int i = 0; i < game::kAchievementCount; ++i) {
    // Must stay an assertion that stops the test: the next line follows the pointer.
    ASSERT_NE(game::achievementEntry(i), nullptr);
    all.insert(counterKey(i));
  }
  // A set drops duplicates, so 20 keys mean that no two achievements share a counter.
  EXPECT_EQ(all.size(), 20u);
  // Spelled out by hand instead of built from the code's own keys: a changed spelling would cut
  // players off from the counters already in their saves.
  EXPECT_EQ(counterKey(0), "com.Ostrevik.Tarnwold.BatsKilled");
  EXPECT_EQ(counterKey(10), "com.Ostrevik.Tarnwold.MoneysCollected");
  EXPECT_EQ(counterKey(18), "com.Ostrevik.Tarnwold.PurchasesDone");
  EXPECT_EQ(counterKey(19), "com.Ostrevik.Tarnwold.SkillsUsed");
  // One past either end gives null and not a neighbouring entry.
  EXPECT_EQ(game::achievementEntry(20), nullptr);
  EXPECT_EQ(game::achievementEntry(-1), nullptr);
}

// The level rule against its thresholds, on both sides of every threshold up to the top of the
// counter range: the closed form with its square root must agree with the definition everywhere.
TEST(AchievementButtonLevelRuleTest, LevelsChangeExactlyAtTheThresholdsUpToTheLargestCounter) {
  for (int step : {15, 50, 150, 500}) {
    // The loop has no end condition of its own; it leaves at the first threshold a 32-bit counter
    // cannot reach. The 64-bit types let that threshold be computed without wrapping.
    for (int64_t n = 1;; ++n) {
      int64_t threshold = game::achievementThreshold(step, n);
      if (threshold > INT32_MAX) break;
      // One count below the threshold must still give the previous level. For step 50 and n = 3
      // the threshold is 50 + 100 + 150 = 300, so 299 gives level 2 and 300 gives level 3.
      ASSERT_EQ(game::achievementLevel(threshold - 1, step), n - 1) << "D " << step << " count " << threshold - 1;
      ASSERT_EQ(game::achievementLevel(threshold, step), n) << "D " << step << " count " << threshold;
    }
  }
  // Negative counts give level 0, down to the smallest value, where a negation or a square root
  // would go wrong.
  EXPECT_EQ(game::achievementLevel(-1, 50), 0);
  EXPECT_EQ(game::achievementLevel(INT32_MIN, 50), 0);
}

TEST(AchievementButtonRowTest, LevelDescriptionAndBarFollowTheCounter) {
  struct Case {
    int index;
    int count;
    int level;
    const char* description;
    float percent;
  };
  // Level n is reached at step * n * (n + 1) / 2, and the bar shows the way from that threshold to
  // the next. With step 50 and 100 bats, level 1 began at 50 and level 2 begins at 150, so 50 bats
  // remain and the bar stands at 50 %. At exactly 300 level 3 begins, the bar is empty and 500 -
  // 300 = 200 remain.
  const Case cases[] = {
      {0, 0, 0, "Kill 50 bats", 0},
      {0, 49, 0, "Kill 1 bats", 98},
      {0, 50, 1, "Kill 100 bats", 0},
      {0, 100, 1, "Kill 50 bats", 50},
      {0, 300, 3, "Kill 200 bats", 0},
      {10, 0, 0, "Collect 500 coins", 0},
      {13, 49, 0, "Drink 1 potions", 98},
      {17, 0, 0, "Step on 150 tiles", 0},
      {18, 0, 0, "Purchase 15 times", 0},
      {14, 14, 0, "Play 1 times with knight", 100.0f * 14 / 15},
      {14, 15, 1, "Play 30 times with knight", 0},
      // The largest counters a save can hold: the next level lies beyond the 32-bit range.
      {14, INT32_MAX, 16920, "Play 45068 times with knight", 82.2437602f},
      {0, INT32_MAX, 9267, "Kill 143653 bats", 69.0002158f},
      {17, INT32_MAX, 5350, "Step on 407753 tiles", 49.1991528f},
      {10, INT32_MAX, 2930, "Collect 939353 coins", 35.9022177f},
      // A broken negative counter counts as nothing done yet.
      {0, -20, 0, "Kill 50 bats", 0},
  };
  for (const Case& c : cases) {
    // The counter is in the store before the row exists, because the row takes its level, text and
    // bar from it when created.
    HubLayerFixture f(optionsAt({2026, 12, 23, 10, 0, 0}, {{counterKey(c.index), c.count}}));
    AchievementButton* row = AchievementButton::create(f.hub, eng::Vec2(), c.index, f.rt.store);
    ASSERT_NE(row, nullptr);
    SCOPED_TRACE("index " + std::to_string(c.index) + " count " + std::to_string(c.count));
    EXPECT_EQ(row->getName(), "ACHIEVEMENTBUTTON");
    EXPECT_EQ(row->achievementLevel, c.level);
    EXPECT_EQ(row->levelLabel->getString(), std::to_string(c.level));
    EXPECT_EQ(row->descriptionLabel->getString(), c.description);
    // The bar is a float, so thirds and fifteenths are compared within a small tolerance.
    EXPECT_NEAR(row->progressBar->getPercentage(), c.percent, 1e-3);
  }
}

TEST(AchievementImageTest, ShowsThePictureOfItsIndex) {
  HubLayerFixture f;
  for (int index : {0, 10, 14, 19}) {
    game::AchievementImage* image = game::AchievementImage::create(index);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getImage(), game::achievementEntry(index)->picture);
    // Guards the access to the first child below.
    ASSERT_EQ(image->getChildrenCount(), 1u) << "index " << index;
    // The picture's width as a share of its frame: the picture of index 10 is drawn at half, the
    // other tested ones at 0.7.
    float share = image->getChildren()[0]->getBoundingBox().size.width / image->getContentSize().width;
    EXPECT_FLOAT_EQ(share, index == 10 ? 0.5f : 0.7f) << "index " << index;
  }
}

TEST(AchievementTablePanelTest, ListsTheTwentyRowsFromTheTopAndSlidesInAndOut) {
  HubLayerFixture f;
  AchievementTable* panel = AchievementTable::open(f.hub, f.rt.services());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getParent(), f.hub);
  EXPECT_EQ(panel->getLocalZOrder(), 910);
  std::vector<AchievementButton*> rows = rowsOf(panel);
  ASSERT_EQ(rows.size(), 20u);
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->achievementIndex, static_cast<int>(i));
    // A smaller y is lower on the screen, so the rows run downwards in index order.
    EXPECT_LT(rows[i]->getPositionY(), rows[i - 1]->getPositionY());
  }

  const eng::Size screen = f.rt.screen();
  // The centre starts half a screen height below the bottom edge and rises to the middle of the
  // screen.
  EXPECT_EQ(panel->getPosition(), eng::Vec2(0.5f * screen.width, -0.5f * screen.height));
  f.rt.advance(0.5);
  EXPECT_EQ(panel->getPosition(), eng::Vec2(0.5f * screen.width, 0.5f * screen.height));
  // The collect bar hangs under the panel.
  eng::Rect panelBox = panel->getBoundingBox();
  // Takes the middle of the bar's top edge in its own coordinates and turns it into a screen
  // point, so it can be compared with the panel's lower edge.
  eng::Vec2 barTop = panel->collectBar->convertToWorldSpace(
      eng::Vec2(0.5f * panel->collectBar->getContentSize().width, panel->collectBar->getContentSize().height));
  EXPECT_NEAR(barTop.y, panelBox.minY(), 0.01);

  // An arbitrary amount, there to show that closing leaves the balance alone.
  int balance = 3;
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->closeButton), balance),
            AchievementTable::TouchResult::Closed);
  EXPECT_EQ(f.rt.audio.events(), (std::vector<std::string>{"sound Click.wav"}));
  f.rt.advance(0.5);
  // One extra frame after the slide, so that the removal at its end has been carried out before
  // the children are counted.
  f.rt.frames(1);
  EXPECT_EQ(f.hub->getChildrenCount(), 0u);
  EXPECT_EQ(balance, 3);
}

TEST(AchievementTableCollectTest, AFreshInstallHasNothingToCollect) {
  HubLayerFixture f;
  AchievementTable* panel = AchievementTable::open(f.hub, f.rt.services());
  EXPECT_EQ(panel->gemReward, 0);
  EXPECT_EQ(panel->gemRewardLabel->getString(), "0");
  EXPECT_FALSE(panel->collectButton->canBePressed);
  EXPECT_EQ(f.rt.log.lines().back(), "Gem value 0");
  for (AchievementButton* row : rowsOf(panel)) EXPECT_EQ(row->progressBar->getPercentage(), 0);

  int balance = 0;
  f.rt.advance(0.5);
  // A grey button still takes the touch: it answers with the refusal sound, and nothing is saved.
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->collectButton), balance),
            AchievementTable::TouchResult::Refused);
  EXPECT_EQ(f.rt.audio.events(), (std::vector<std::string>{"sound CANT.wav"}));
  EXPECT_EQ(f.rt.store.flushCount(), 0u);
}

TEST(AchievementTableCollectTest, CollectPaysTheLevelsNotYetCollectedOnceAndSavesThemTogether) {
  // Bats at level 3 with 1 collected, coins at level 2 with 2 collected: 2 gems.
  HubLayerFixture f(optionsAt({2026, 12, 23, 10, 0, 0},
                              {{storeKey(StoreKey::BatsKilled), 300},
                               {game::achievementRewardKey(0), 1},
                               {storeKey(StoreKey::MoneysCollected), 1500},
                               {game::achievementRewardKey(10), 2},
                               {storeKey(StoreKey::Gem), 5}}));
  AchievementTable* panel = AchievementTable::open(f.hub, f.rt.services());
  EXPECT_EQ(panel->gemReward, 2);
  EXPECT_EQ(panel->gemRewardLabel->getString(), "2");
  EXPECT_TRUE(panel->collectButton->canBePressed);
  EXPECT_EQ(f.rt.log.lines().back(), "Gem value 2");
  f.rt.advance(0.5);

  // Must agree with the stored gems, because the payment is added to this variable and the sum is
  // then stored.
  int balance = 5;  // the hub's gem balance
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->collectButton), balance),
            AchievementTable::TouchResult::Collected);
  EXPECT_EQ(balance, 7);
  EXPECT_EQ(f.rt.audio.events(), (std::vector<std::string>{"sound Click.wav", "sound Gem.wav"}));
  EXPECT_EQ(stored(f.rt.store, storeKey(StoreKey::Gem)), 7);
  // The reward key takes the level reached, 3, and not the number of gems just paid, so the next
  // difference is zero.
  EXPECT_EQ(stored(f.rt.store, game::achievementRewardKey(0)), 3);
  EXPECT_EQ(stored(f.rt.store, game::achievementRewardKey(10)), 2);
  EXPECT_EQ(panel->gemRewardLabel->getString(), "0");
  EXPECT_FALSE(panel->collectButton->canBePressed);
  // One flush for the gems and all twenty reward keys.
  ASSERT_EQ(f.rt.store.flushCount(), 1u);
  // Reward keys are written even where nothing was due, 21 keys in all. With the gems in the same
  // flush, a save cannot hold the payment without the record that it was made.
  eng::MemoryProgressStore::KeySet expected{storeKey(StoreKey::Gem)};
  for (int i = 0; i < game::kAchievementCount; ++i) expected.insert(game::achievementRewardKey(i));
  EXPECT_EQ(f.rt.store.flushes().back(), expected);

  // Grey for the rest of this panel's life.
  f.rt.audio.clear();
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->collectButton), balance),
            AchievementTable::TouchResult::Refused);
  EXPECT_EQ(f.rt.audio.events(), (std::vector<std::string>{"sound CANT.wav"}));
  EXPECT_EQ(balance, 7);
  EXPECT_EQ(f.rt.store.flushCount(), 1u);

  // The next opening finds nothing left to collect.
  panel->touch(HubLayerFixture::centreOnScreen(panel->closeButton), balance);
  // Opened while the first panel is still sliding away, so the zero comes from the store and does
  // not depend on the old panel being gone.
  AchievementTable* again = AchievementTable::open(f.hub, f.rt.services());
  EXPECT_EQ(again->gemReward, 0);
  EXPECT_FALSE(again->collectButton->canBePressed);
  EXPECT_EQ(f.rt.log.lines().back(), "Gem value 0");
}

TEST(AchievementTableCollectTest, PurchasesCountFromTheStoreEachTimeThePanelIsBuilt) {
  HubLayerFixture f;
  AchievementTable* first = AchievementTable::open(f.hub, f.rt.services());
  EXPECT_EQ(first->gemReward, 0);
  // 15 purchases are exactly the first threshold, worth one gem; the next lies at 45, which leaves
  // 30 for the row's text.
  f.rt.store.setInteger(storeKey(StoreKey::PurchasesDone), 15);
  AchievementTable* second = AchievementTable::open(f.hub, f.rt.services());
  EXPECT_EQ(second->gemReward, 1);
  EXPECT_EQ(rowsOf(second)[18]->descriptionLabel->getString(), "Purchase 30 times");
}

TEST(AchievementTableCollectTest, ABalanceAtTheTopOfItsRangeStaysThereInsteadOfWrapping) {
  HubLayerFixture f(optionsAt({2026, 12, 23, 10, 0, 0}, {{storeKey(StoreKey::BatsKilled), 50}}));
  AchievementTable* panel = AchievementTable::open(f.hub, f.rt.services());
  // 50 bats are level 1 and worth one gem, so an ordinary addition would overflow. The store
  // starts without a gem value, so the stored maximum shows that the sum starts from the balance
  // passed in, not from the saved one.
  int balance = INT32_MAX;
  EXPECT_EQ(panel->touch(HubLayerFixture::centreOnScreen(panel->collectButton), balance),
            AchievementTable::TouchResult::Collected);
  EXPECT_EQ(balance, INT32_MAX);
  EXPECT_EQ(stored(f.rt.store, storeKey(StoreKey::Gem)), INT32_MAX);
}

TEST(AchievementTablePanelTest, StaysWhollyOnScreenOnWideAndTallScreens) {
  // A 9:16 portrait screen, a landscape one and a narrower portrait one, so that both height and
  // width get to be the tight side.
  for (eng::Size screen : {eng::Size(540, 960), eng::Size(1280, 720), eng::Size(720, 1600)}) {
    HubLayerFixture f(optionsWithScreen(screen));
    AchievementTable* panel = AchievementTable::open(f.hub, f.rt.services());
    // Before the slide ends the panel is partly below the screen, and the checks would fail for
    // that reason alone.
    f.rt.advance(0.5);
    SCOPED_TRACE(std::to_string(int(screen.width)) + "x" + std::to_string(int(screen.height)));
    EXPECT_TRUE(insideScreen(screenBox(panel->closeButton), screen));
    // The bar hangs below the panel's lower edge, so it would be the first part to leave the
    // screen there.
    EXPECT_TRUE(insideScreen(screenBox(panel->collectBar), screen));
  }
}
