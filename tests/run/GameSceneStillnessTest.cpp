// A paused run and an ended one show a still world: nothing under the panel changes its picture, so
// a window has nothing to draw while the player reads it. On resume the world goes on from where it
// stood. Played from the main menu as a player starts, on the seeds the idle benchmark uses (on 42 a
// coin spins on an island above the pause panel's edge).

#include <gtest/gtest.h>

#include "engine/FrameSignature.h"
#include "game/menu/MainMenuScene.h"
#include "game/run/Coin.h"
#include "run/RunFixture.h"

namespace {

uint64_t signature(eng::HeadlessRuntime& rt) {
  eng::FrameSignature frame(rt.renderer);
  rt.director().drawFrame(frame);
  return frame.value();
}

// How many of the next frames show a picture other than the frame before.
int changedFrames(eng::HeadlessRuntime& rt, int frames) {
  uint64_t last = signature(rt);
  int changes = 0;
  for (int i = 0; i < frames; ++i) {
    rt.frames(1);
    const uint64_t now = signature(rt);
    changes += now != last ? 1 : 0;
    last = now;
  }
  return changes;
}

// Menu, hub and a fresh run, by keys as the benchmark's scripts reach it.
game::GameScene* startRun(GameRuntime& rt) {
  rt.director().runWithScene(game::MainMenuScene::createScene());
  rt.key(eng::KeyCode::Return);
  rt.advance(1.2);
  rt.key(eng::KeyCode::Return);
  rt.advance(1.5);
  eng::Scene* scene = rt.director().getRunningScene();
  return scene && !scene->getChildren().empty() ? dynamic_cast<game::GameScene*>(scene->getChildren()[0]) : nullptr;
}

std::vector<game::Coin*> coinsAhead(const game::GameScene& run) {
  std::vector<game::Coin*> coins;
  for (const game::FloatingIsland* island : {run.leftIsland, run.rightIsland, run.forwardIsland})
    if (island && island->coin) coins.push_back(island->coin);
  return coins;
}

eng::HeadlessRuntime::Options seeded(long seed) {
  eng::HeadlessRuntime::Options options = gameRuntimeOptions();
  options.seed = seed;
  return options;
}

}  // namespace

TEST(GameSceneStillness, UnderThePausePanelNothingMovesAndOnResumeTheCoinsSpinOnFromTheirFrame) {
  int seedsWithCoins = 0;
  for (long seed : {1L, 7L, 42L, 3L, 5L}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameRuntime rt(seeded(seed));
    game::GameScene* run = startRun(rt);
    ASSERT_NE(run, nullptr);
    const std::vector<game::Coin*> coins = coinsAhead(*run);
    seedsWithCoins += coins.empty() ? 0 : 1;
    // A coin in view spins: the picture changes while the run goes on.
    if (!coins.empty()) {
      EXPECT_GT(changedFrames(rt, 12), 0);
    }

    rt.key(eng::KeyCode::P);
    ASSERT_TRUE(run->paused);
    rt.advance(1.2);  // the panel has risen
    std::vector<const eng::Texture*> held;
    for (const game::Coin* coin : coins) held.push_back(coin->getTexture());
    EXPECT_EQ(changedFrames(rt, 120), 0) << "frames of the pause that drew something new";
    for (size_t i = 0; i < coins.size(); ++i) EXPECT_EQ(coins[i]->getTexture(), held[i]) << "coin " << i;

    // Resumed, each coin shows the frame it held for its first 0.05 s, then turns on.
    ASSERT_NE(run->pauseTable, nullptr);
    rt.tapNode(run->pauseTable->resumeButton);
    ASSERT_FALSE(run->paused);
    rt.frames(1);
    for (size_t i = 0; i < coins.size(); ++i) EXPECT_EQ(coins[i]->getTexture(), held[i]) << "coin " << i;
    rt.advance(0.1);
    for (size_t i = 0; i < coins.size(); ++i) EXPECT_NE(coins[i]->getTexture(), held[i]) << "coin " << i;
  }
  EXPECT_GT(seedsWithCoins, 0) << "no seed put a coin in view: the test shows nothing";
}

// Given up, the run ends under the game-over panel; once the fall's effects have played out the
// picture stands, whatever is left on the islands (on seeds 3 and 10 a coin lies on the island
// ahead, above the panel).
TEST(GameSceneStillness, AfterTheEndThePictureSettlesAndStaysStill) {
  for (long seed : {3L, 10L, 42L}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameRuntime rt(seeded(seed));
    game::GameScene* run = startRun(rt);
    ASSERT_NE(run, nullptr);
    rt.key(eng::KeyCode::P);
    rt.advance(0.1);
    ASSERT_NE(run->pauseTable, nullptr);
    rt.tapNode(run->pauseTable->giveUpButton);
    rt.advance(3);
    ASSERT_NE(run->gameOverTable, nullptr);
    EXPECT_EQ(changedFrames(rt, 120), 0) << "frames after the end that drew something new";
  }
}
