/*
 * Drives a run tick by tick and checks the step clock timeLeft, which falls by 2 a tick from 200,
 * along with what hangs on it: the forced hop, the freeze during a pause and the lava burns. The
 * last test checks the level a run starts at. Every RunFixture is a fresh run with its own stored
 * values.
 */
#include <gtest/gtest.h>

#include "run/RunFixture.h"

using game::StoreKey;

TEST(GameSceneClock, AnIdleHeroHopsForwardOnTheHundredAndFirstTick) {
  RunFixture run;
  ASSERT_NE(run.scene, nullptr);
  game::FloatingIsland* ahead = run.scene->forwardIsland;
  ASSERT_NE(ahead, nullptr);

  // Reaching 0 does not hop yet: 200 - 100 x 2 = 0 leaves the hero free, and the next tick hops
  // and refills the clock.
  run.ticks(100);
  EXPECT_EQ(run.scene->timeLeft, 0);
  EXPECT_TRUE(run.scene->hero->canMove);
  EXPECT_FALSE(run.logged("Time is up"));

  run.ticks(1);
  EXPECT_TRUE(run.logged("Time is up"));
  EXPECT_EQ(run.scene->currentIsland, ahead);
  EXPECT_EQ(run.scene->moveDirection, 1);
  EXPECT_EQ(run.scene->timeLeft, 200);
  EXPECT_FALSE(run.scene->hero->canMove);
}

TEST(GameSceneClock, PausingFreezesTheStepClockAndResumingContinuesFromIt) {
  RunFixture run;
  run.ticks(25);
  ASSERT_EQ(run.scene->timeLeft, 150);

  run.rt.tapNode(run.scene->pauseButton);
  ASSERT_TRUE(run.scene->paused);
  EXPECT_TRUE(run.scene->hero->isPaused);
  run.rt.advance(5.0);
  EXPECT_EQ(run.scene->timeLeft, 150);
  EXPECT_FALSE(run.logged("Time is up"));

  ASSERT_NE(run.scene->pauseTable, nullptr);
  run.rt.tapNode(run.scene->pauseTable->resumeButton);
  EXPECT_FALSE(run.scene->paused);
  EXPECT_FALSE(run.scene->hero->isPaused);
  run.ticks(10);
  EXPECT_EQ(run.scene->timeLeft, 130);
}

TEST(GameSceneClock, LavaBurnsEveryFifteenUnitsOfTheStepClock) {
  for (int curse : {0, 16}) {
    RunFixture run({{game::storeKey(StoreKey::CurseID), curse}}, 3);
    run.scene->hero->isOnTrap = true;
    std::vector<int> burnedAt;
    float healthBefore = run.scene->hero->health;
    // Single frames tie a burn to its clock value; the forced hop clears canMove and ends the
    // loop.
    while (run.scene->hero->canMove) {
      int burns = run.timesPlayed("Fire.wav");
      run.rt.frames(1);
      if (run.timesPlayed("Fire.wav") > burns) burnedAt.push_back(run.scene->timeLeft);
    }
    // The clock moves in twos, so odd multiples of 15 such as 165 are skipped and burns fall 30
    // apart.
    EXPECT_EQ(burnedAt, (std::vector<int>{180, 150, 120, 90, 60, 30, 0})) << "curse " << curse;
    // Seven burns of 2 (1 on the soft-trap day), each 0.80 to 1.19 of itself, at least 1.
    float lost = healthBefore - run.scene->hero->health;
    float burn = curse == 16 ? 1.0f : 2.0f;
    // In total, a burn of 2 costs 11.2 to 16.66 and a burn of 1 costs 7 to 8.33.
    EXPECT_GE(lost, 7 * std::max(1.0f, 0.8f * burn) - 1e-3f) << "curse " << curse;
    EXPECT_LE(lost, 7 * 1.19f * burn + 1e-3f) << "curse " << curse;
  }
}

TEST(GameSceneClock, ARunStartsAtTenLevelsPerLevelOfTheHeadStartUpgrade) {
  RunFixture plain;
  EXPECT_EQ(plain.scene->level, 0);
  EXPECT_EQ(plain.scene->levelLabel->getString(), "0");
  RunFixture headStart({{game::upgradeKey(4, 1), 3}});
  EXPECT_EQ(headStart.scene->level, 30);
  EXPECT_EQ(headStart.scene->levelLabel->getString(), "30");
}
