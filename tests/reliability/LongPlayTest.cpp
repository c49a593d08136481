#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "game/hub/ShopScene.h"
#include "game/widgets/ButtonSmall.h"
#include "game/shell/StoreKeys.h"
#include "reliability/GameRig.h"

using game::StoreKey;
using game::storeKey;

namespace {

int runCount() {
  const char* value = std::getenv("TARNWOLD_LONG");
  return value && *value ? 5000 : 1000;
}

}  // namespace

// A bot plays whole runs in one process: hub, run, game over, back to the hub; now and then it goes
// home to the main menu and back, or restarts straight from the game-over panel. Memory must not
// grow with the number of runs, and nothing may leak.
TEST(LongPlayHarness, ThousandRunsKeepMemoryFlat) {
  reliability::RigOptions options;
  options.seed = 4242;
  reliability::GameRig rig(options);
  ASSERT_TRUE(rig.launch()) << rig.failure;
  ASSERT_TRUE(rig.menuToHub()) << rig.failure;

  const int runs = runCount();
  long residentAtTen = 0, residentAtEnd = 0;
  int restarts = 0, menuVisits = 0;
  for (int run = 1; run <= runs; ++run) {
    if (!rig.run()) {
      ASSERT_TRUE(rig.hubToRun()) << "run " << run << ": " << rig.failure;
    }
    // Most runs are short; every tenth goes on for a while.
    const int hops = run % 10 == 0 ? 40 : 2 + run % 5;
    ASSERT_TRUE(rig.playRunToGameOver(hops)) << "run " << run << ": " << rig.failure;
    if (run % 7 == 0) {
      ASSERT_TRUE(rig.gameOverRestart()) << "run " << run << ": " << rig.failure;
      ++restarts;
    } else {
      ASSERT_TRUE(rig.gameOverToHub()) << "run " << run << ": " << rig.failure;
      if (run % 50 == 0) {
        ASSERT_TRUE(rig.tapNode(rig.hub()->homeButton));
        ASSERT_TRUE(rig.settle());
        ASSERT_TRUE(rig.menuToHub()) << "run " << run << ": " << rig.failure;
        ++menuVisits;
      }
    }
    rig.clearRecords();  // the test's own records are not the game's memory
    // The sanitizer holds freed blocks back (its quarantine) and the allocator keeps free pages:
    // both are handed back every ten runs so that the figure is what the game keeps.
    if (run % 10 == 0) {
      const long resident = reliability::residentBytes();
      if (std::getenv("TARNWOLD_RSS_TRACE")) std::printf("run %d: %.1f MiB\n", run, resident / 1048576.0);
    }
    if (run == 10) residentAtTen = reliability::residentBytes();
    if (run == runs) residentAtEnd = reliability::residentBytes();
  }

  const double growth = double(residentAtEnd - residentAtTen) / double(residentAtTen);
  std::printf("long play: %d runs (%d restarts, %d menu visits), %d levels best, RSS after run 10 %.1f MiB, "
              "after run %d %.1f MiB (%+.1f %%)\n",
              runs, restarts, menuVisits, rig.stored(storeKey(StoreKey::Highscore)), residentAtTen / 1048576.0, runs,
              residentAtEnd / 1048576.0, growth * 100);
  EXPECT_GT(rig.stored(storeKey(StoreKey::PlayedWithKnight)), runs - 1);
  EXPECT_LE(growth, 0.10);
  EXPECT_EQ(reliability::leakCheck(), 0);
}
