/*
 * Plays short runs hop by hop and checks how the islands and bridges around the hero are built,
 * numbered and removed. A hop test first sets what the target island holds, then taps it and
 * advances the clock past the landing. That order matters, because the content decides whether a
 * fight or a reward follows. The scene's island pointers move on to the next row during a hop, so
 * a test that inspects the old row must hold its own references.
 */
#include <gtest/gtest.h>

#include "run/RunFixture.h"

using game::FloatingIsland;

namespace {

// Lands on the island ahead after it was emptied, and waits for the landing and the new row.
void hopForwardToEmpty(RunFixture& run) {
  // The content drawn for this island could be a monster, and a fight would delay the landing, so
  // it is cleared before the tap.
  makeIsland(run.scene->forwardIsland, game::kNothing);
  run.tapIsland(run.scene->forwardIsland);
  run.rt.advance(0.55);
}

}  // namespace

TEST(GameSceneIslandChain, TheFirstRowHasTheStartingLevelAndTheNextRowOneMore) {
  RunFixture run;
  game::GameScene& scene = *run.scene;
  for (FloatingIsland* island : {scene.leftIsland, scene.currentIsland, scene.rightIsland, scene.forwardIsland}) {
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->number, 0);
    // The pointer is tested first because an island without a monster holds null; kind 9 is the
    // boss, which must not stand in an ordinary first row.
    EXPECT_FALSE(island->monster && island->monster->monsterKind == 9);
  }
  EXPECT_EQ(scene.currentIsland->kind, game::kNothing);
  EXPECT_NE(scene.leftBridge, nullptr);
  EXPECT_NE(scene.rightBridge, nullptr);
  EXPECT_NE(scene.forwardBridge, nullptr);

  hopForwardToEmpty(run);
  EXPECT_EQ(scene.level, 1);
  EXPECT_EQ(scene.levelLabel->getString(), "1");
  // The current island is left out here: it is the old forward island and still belongs to the row
  // numbered 0.
  for (FloatingIsland* island : {scene.leftIsland, scene.rightIsland, scene.forwardIsland}) {
    ASSERT_NE(island, nullptr);
    EXPECT_EQ(island->number, 1);
  }
  EXPECT_TRUE(scene.hero->canMove);
  EXPECT_EQ(scene.steppedOnTilesCount, 1);
}

TEST(GameSceneIslandChain, HundredthRowsHoldOnlyABossAheadAndTheNextRowIsWhole) {
  RunFixture run;
  game::GameScene& scene = *run.scene;
  // Only the counter changes; the row already standing stays as it was built. The hop then raises
  // 99 to 100 and builds the boss row.
  scene.level = 99;
  hopForwardToEmpty(run);
  ASSERT_EQ(scene.level, 100);
  EXPECT_EQ(scene.leftIsland, nullptr);
  EXPECT_EQ(scene.rightIsland, nullptr);
  EXPECT_EQ(scene.leftBridge, nullptr);
  EXPECT_EQ(scene.rightBridge, nullptr);
  ASSERT_NE(scene.forwardIsland, nullptr);
  EXPECT_EQ(scene.forwardIsland->kind, game::kMonsterObject);
  ASSERT_NE(scene.forwardIsland->monster, nullptr);
  EXPECT_EQ(scene.forwardIsland->monster->monsterKind, 9);

  scene.forwardIsland->monster->health = 1;  // the first blow kills it
  run.tapIsland(scene.forwardIsland);
  run.rt.advance(0.55);
  // A boss adds to both counters, the one for monsters and the one for bosses.
  EXPECT_EQ(scene.monstersKilled, 1);
  EXPECT_EQ(scene.bossKilled, 1);
  EXPECT_EQ(scene.level, 101);
  EXPECT_NE(scene.leftIsland, nullptr);
  EXPECT_NE(scene.rightIsland, nullptr);
  EXPECT_NE(scene.forwardIsland, nullptr);
}

TEST(GameSceneIslandChain, ARunStartingOnAHundredthRowKeepsItsSideIslandsAtTheFirstHop) {
  // Ten levels of this upgrade start the run at level 100, so the boss row is the first row and is
  // not reached by a hop.
  RunFixture run({{game::upgradeKey(4, 1), 10}});
  game::GameScene& scene = *run.scene;
  ASSERT_EQ(scene.level, 100);
  for (FloatingIsland* island : {scene.leftIsland, scene.rightIsland, scene.forwardIsland}) {
    ASSERT_NE(island, nullptr);
    ASSERT_NE(island->monster, nullptr);
    EXPECT_EQ(island->monster->monsterKind, 9);
  }
  // The scene points to the next row after the hop. These references keep the old side islands and
  // bridges alive so that they can still be examined.
  eng::RefPtr<FloatingIsland> left(scene.leftIsland), right(scene.rightIsland);
  eng::RefPtr<eng::Node> leftBridge(scene.leftBridge), rightBridge(scene.rightBridge);

  // Only the island ahead answers.
  run.tapIsland(scene.leftIsland);
  // Still being able to move shows that the tap on the side island started no hop.
  EXPECT_TRUE(scene.hero->canMove);
  scene.forwardIsland->monster->health = 1;
  run.tapIsland(scene.forwardIsland);
  EXPECT_FALSE(scene.hero->canMove);
  // Long enough for the hop, the killing blow and any sinking or fading of the old side pieces to
  // show.
  run.rt.advance(1.5);
  EXPECT_EQ(scene.level, 101);
  EXPECT_NE(left->getParent(), nullptr);
  EXPECT_NE(right->getParent(), nullptr);
  // A parent alone would not rule out a fade in progress, so full opacity is checked as well.
  EXPECT_EQ(left->getOpacity(), 255);
  EXPECT_NE(leftBridge->getParent(), nullptr);
  EXPECT_NE(rightBridge->getParent(), nullptr);
  EXPECT_EQ(leftBridge->getOpacity(), 255);
}

TEST(GameSceneIslandChain, EachDirectionSinksTheIslandsNotChosen) {
  enum Which { kLeft, kForward, kRight };
  for (Which chosen : {kLeft, kForward, kRight}) {
    RunFixture run;
    game::GameScene& scene = *run.scene;
    // The order left, forward, right matches the enum, so a Which value indexes both arrays. The
    // references are needed because most of these nodes leave the scene.
    eng::RefPtr<FloatingIsland> islands[3] = {scene.leftIsland, scene.forwardIsland, scene.rightIsland};
    eng::RefPtr<FloatingIsland> start(scene.currentIsland);
    eng::RefPtr<eng::Node> bridges[3] = {scene.leftBridge, scene.forwardBridge, scene.rightBridge};
    makeIsland(islands[chosen].get(), game::kNothing);
    run.tapIsland(islands[chosen].get());
    EXPECT_EQ(scene.moveDirection, chosen == kLeft ? 0 : chosen == kForward ? 1 : 2);
    run.rt.advance(0.6);
    EXPECT_EQ(start->getParent(), nullptr) << "the island left behind always sinks";
    for (int i = 0; i < 3; ++i) {
      if (i == chosen) {
        EXPECT_EQ(scene.currentIsland, islands[i].get());
        EXPECT_NE(islands[i]->getParent(), nullptr);
      } else {
        EXPECT_EQ(islands[i]->getParent(), nullptr) << "direction " << chosen << ", island " << i;
      }
      EXPECT_EQ(bridges[i]->getParent(), nullptr) << "every bridge goes";
    }
    // The hero stands on the island it chose.
    EXPECT_FLOAT_EQ(scene.hero->getPositionX(), islands[chosen]->getPositionX());
  }
}

TEST(GameSceneIslandChain, AHopRefillsTheClockAndBlocksMovingUntilTheLanding) {
  RunFixture run;
  game::GameScene& scene = *run.scene;
  // Uses up part of the step clock first; otherwise a value of 200 after the hop would not prove a
  // refill.
  run.ticks(30);
  scene.hero->isOnTrap = true;
  makeIsland(scene.rightIsland, game::kNothing);
  run.tapIsland(scene.rightIsland);
  // These four checks run before time advances, so the hop must make the changes at the tap and
  // not at the landing.
  EXPECT_EQ(scene.timeLeft, 200);
  EXPECT_FALSE(scene.hero->isOnTrap);
  EXPECT_FALSE(scene.hero->canMove);
  EXPECT_FALSE(scene.canMonsterAttack);
  run.rt.advance(0.1);
  EXPECT_TRUE(scene.canMonsterAttack) << "0.05 s after a hop when no fight came before";
  EXPECT_EQ(scene.timeLeft, 200) << "the step clock waits while hopping";
  run.rt.advance(0.45);
  EXPECT_TRUE(scene.hero->canMove);
}

TEST(GameSceneIslandChain, GiftsOfTheExplorerAndTheProphetRestoreAtEachHop) {
  struct Case {
    int curse;
    float health, mana;
  };
  for (Case c : {Case{26, 51, 40}, Case{27, 50, 41}, Case{0, 50, 40}}) {
    RunFixture run({{game::storeKey(game::StoreKey::CurseID), c.curse}}, 3);
    // Both values lie below this hero's maximum of 100, so a gain of 1 is not cut off: curse 26
    // gives 51 health, curse 27 gives 41 mana.
    run.scene->hero->health = 50;
    run.scene->hero->mana = 40;
    makeIsland(run.scene->forwardIsland, game::kNothing);
    run.tapIsland(run.scene->forwardIsland);
    // No time has passed since the tap, so the gift is paid as the hop starts.
    EXPECT_FLOAT_EQ(run.scene->hero->health, c.health) << "curse " << c.curse;
    EXPECT_FLOAT_EQ(run.scene->hero->mana, c.mana) << "curse " << c.curse;
  }
}

TEST(GameSceneIslandChain, GemChanceGrowsWithTheGemUpgrade) {
  for (int upgrade : {0, 100}) {
    RunFixture run({{game::upgradeKey(0, 4), upgrade}});
    int gems = 0;
    const int islands = 4000;
    for (int i = 0; i < islands; ++i) {
      FloatingIsland* island = FloatingIsland::create(run.scene, run.scene->currentIsland, 0, 1, 1, run.rt.services());
      ASSERT_NE(island, nullptr);
      gems += island->kind == game::kGemObject ? 1 : 0;
      if (i % 200 == 0) run.rt.frames(1);  // drains the release pool
    }
    double share = 100.0 * gems / islands;
    if (upgrade == 0) {
      // About 40 gems are expected among 4000 islands, with a standard deviation near 6.3, or 0.16
      // points. The tolerance of 0.6 is almost four deviations, so chance rarely fails the test.
      EXPECT_NEAR(share, 1.0, 0.6);
    } else {
      // At 6 percent the deviation is about 0.38 points, so 1.5 is again four deviations; the
      // range also stays clear of the one without the upgrade.
      EXPECT_NEAR(share, 6.0, 1.5);
    }
  }
}
