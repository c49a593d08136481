/*
 * Checks what happens when the hero dies: the next tick ends the run, writes records, counters and
 * coins to the store, may show an interstitial and builds the game-over panel. The tests seed the
 * store, set the run's totals directly on the scene, kill the hero and run that one tick. They
 * then read the store, the recorded ad events or the panel. Anything a case depends on has to be
 * in place before the tick, because the run ends just once.
 */
#include <gtest/gtest.h>

#include "run/RunFixture.h"

using game::StoreKey;
using game::storeKey;

namespace {

// Leaves the hero dead but the run still open: the end is handled by the following tick, so
// callers can still set values or queue draws after this.
void killHero(RunFixture& run) {
  run.scene->hero->health = 0;
  run.scene->hero->adjustValues();
}

}  // namespace

TEST(GameSceneEndOfRun, RunsOnceAndWritesRecordsCountersAndCoins) {
  RunFixture run({{storeKey(StoreKey::Highscore), 5},
                  {storeKey(StoreKey::LevelsCompleted), 3},
                  {storeKey(StoreKey::Money), 100},
                  {storeKey(StoreKey::MoneysCollected), 50},
                  {storeKey(StoreKey::GemsCollected), 7},
                  {storeKey(StoreKey::BatsKilled), 2},
                  {storeKey(StoreKey::SkillsUsed), 9},
                  {storeKey(StoreKey::PlayedWithMage), 4}},
                 2);
  game::GameScene& scene = *run.scene;
  scene.level = 12;
  scene.runCoins = 30;
  scene.runGems = 2;
  ++scene.batsKilled;
  ++scene.bossKilled;
  killHero(run);
  EXPECT_EQ(run.stored(StoreKey::PlayedWithMage), 4) << "nothing is written before the end";

  run.ticks(1);
  EXPECT_TRUE(scene.gameOver);
  // The two records take the level reached, 12, and are not summed with the stored 5 and 3. The
  // coin, gem and kill counters are sums, such as 100 + 30 = 130 coins, and a missing key like
  // BossKilled counts from 0.
  EXPECT_EQ(run.stored(StoreKey::Highscore), 12);
  EXPECT_EQ(run.stored(StoreKey::LevelsCompleted), 12);
  EXPECT_EQ(run.stored(StoreKey::Money), 130);
  EXPECT_EQ(run.stored(StoreKey::MoneysCollected), 80);
  EXPECT_EQ(run.stored(StoreKey::GemsCollected), 9);
  EXPECT_EQ(run.stored(StoreKey::BatsKilled), 3);
  EXPECT_EQ(run.stored(StoreKey::BossKilled), 1);
  EXPECT_EQ(run.stored(StoreKey::SkillsUsed), 9);
  EXPECT_EQ(run.stored(StoreKey::PlayedWithMage), 5);
  EXPECT_EQ(run.stored(StoreKey::PlayedWithKnight), 0);
  // An empty set means that no written key is still waiting for a flush.
  EXPECT_TRUE(run.rt.store.keysSetSinceFlush().empty());
  ASSERT_NE(scene.gameOverTable, nullptr);
  EXPECT_EQ(scene.gameOverTable->getParent(), scene.runFrame);

  // The nineteen counters share one flush.
  bool counterFlush = false;
  // Looks for the flush holding BatsKilled and requires the other counters in that same batch;
  // without such a flush the flag stays false.
  for (const auto& flushed : run.rt.store.flushes())
    if (flushed.count(storeKey(StoreKey::BatsKilled)))
      counterFlush = flushed.size() == 19 && flushed.count(storeKey(StoreKey::MoneysCollected)) &&
                     flushed.count(storeKey(StoreKey::GemsCollected)) && flushed.count(storeKey(StoreKey::SkillsUsed));
  EXPECT_TRUE(counterFlush);

  game::GameOverTable* table = scene.gameOverTable;
  // Many more ticks on a finished run must not pay the coins, count the hero or build the panel
  // again.
  run.ticks(200);
  EXPECT_EQ(run.timesPlayed("GameOver.wav"), 1);
  EXPECT_EQ(run.stored(StoreKey::Money), 130);
  EXPECT_EQ(run.stored(StoreKey::PlayedWithMage), 5);
  EXPECT_EQ(scene.gameOverTable, table);
}

TEST(GameSceneEndOfRun, RecordsOnlyGrow) {
  constexpr int kNone = -1;  // nothing stored: a first run
  struct Case {
    int highscore, levelsCompleted, level, expectedHighscore, expectedLevels;
  };
  // Each record becomes the larger of its stored value and the level, independently of the other:
  // with 50 and 3 stored, level 12 keeps the highscore at 50 but lifts the completed levels to 12.
  for (Case c : {Case{5, 3, 12, 12, 12}, Case{50, 40, 12, 50, 40}, Case{50, 3, 12, 50, 12}, Case{kNone, kNone, 1, 1, 1}}) {
    eng::MemoryProgressStore::Values values;
    if (c.highscore != kNone) values[storeKey(StoreKey::Highscore)] = c.highscore;
    if (c.levelsCompleted != kNone) values[storeKey(StoreKey::LevelsCompleted)] = c.levelsCompleted;
    RunFixture run(values);
    run.scene->level = c.level;
    killHero(run);
    run.ticks(1);
    EXPECT_EQ(run.stored(StoreKey::Highscore), c.expectedHighscore);
    EXPECT_EQ(run.stored(StoreKey::LevelsCompleted), c.expectedLevels);
  }
}

TEST(GameSceneEndOfRun, InterstitialChanceFollowsTheBestLevelBeforeTheRun) {
  struct Case {
    int best;
    long roll;
    bool shown;
  };
  // The ad shows when the roll is below the chance. A best level of 57 gives 5, so roll 4 shows
  // and 5 does not; 100 gives 15, 2500 gives 40 and 5000 gives 50. At 0 and 1 even roll 0 shows
  // nothing.
  const Case cases[] = {{0, 0, false},    {57, 4, true},     {57, 5, false},   {99, 8, true},   {100, 14, true},
                        {100, 15, false}, {2500, 39, true},  {2500, 40, false}, {4999, 39, true}, {5000, 49, true},
                        {5000, 50, false}, {1, 0, false}};
  for (const Case& c : cases) {
    RunFixture run({{storeKey(StoreKey::Highscore), c.best}});
    run.rt.ads.clear();
    run.scene->level = 0;
    killHero(run);
    // Queued right before the tick, so that this roll is the next draw when the run ends.
    run.rt.random.push({c.roll});
    run.ticks(1);
    const auto& events = run.rt.ads.events();
    bool shown = std::find(events.begin(), events.end(), "ad interstitial") != events.end();
    EXPECT_EQ(shown, c.shown) << "best " << c.best << " roll " << c.roll;
  }
}

TEST(GameSceneEndOfRun, WithoutAReadyAdBothDoublingButtonsAreGreyFromTheStart) {
  for (bool ready : {true, false}) {
    RunFixture run({}, 1, ready);
    // With coins and gems both above zero, the missing ad is the one reason left for a grey
    // button.
    run.scene->runCoins = 12;
    run.scene->runGems = 1;
    killHero(run);
    run.ticks(1);
    game::GameOverTable* table = run.scene->gameOverTable;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->doubleCoinsButton->canBePressed, ready);
    EXPECT_EQ(table->doubleGemsButton->canBePressed, ready);
    eng::Color3B expected = ready ? eng::Color3B{255, 255, 255} : eng::Color3B{166, 166, 166};
    EXPECT_EQ(table->doubleCoinsButton->getColor(), expected);
    EXPECT_EQ(table->doubleGemsButton->getColor(), expected);
    EXPECT_TRUE(table->shopButton->canBePressed);
    EXPECT_TRUE(table->restartButton->canBePressed);
  }
}

// "New best!" marks a run that went further than the best level before it, and only such a run.
TEST(GameSceneEndOfRun, NewBestOnlyWhenTheRunBeatsTheBestLevel) {
  struct Case {
    int best, level;
    bool shown;
  };
  for (const Case& c : {Case{5, 7, true}, Case{5, 5, false}, Case{5, 3, false}, Case{0, 1, true}, Case{0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "best " << c.best << ", level " << c.level);
    RunFixture run({{storeKey(StoreKey::Highscore), c.best}});
    run.scene->level = c.level;
    killHero(run);
    run.ticks(1);
    ASSERT_NE(run.scene->gameOverTable, nullptr);
    // The comparison is strict and needs the best level from before the run: once 7 has replaced 5
    // in the store, 7 would no longer beat it.
    EXPECT_EQ(run.scene->gameOverTable->newBestLabel != nullptr, c.shown);
  }
}
