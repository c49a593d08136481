#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/FileProgressStore.h"
#include "engine/services/TempDirectory.h"
#include "game/hub/ShopScene.h"
#include "game/run/GameScene.h"
#include "game/shell/StoreKeys.h"
#include "reliability/GameRig.h"

namespace fs = std::filesystem;
using game::StoreKey;
using game::storeKey;

namespace {

std::string line(StoreKey key, const std::string& value) { return storeKey(key) + "=" + value + "\n"; }

struct BadSave {
  const char* name;
  std::string text;
  int coins;          // what the hub must show from the readable lines
  int gems;
  bool movedAside;    // unreadable as a whole: kept aside, never overwritten
  const char* logged; // part of the one line that says what was wrong
};

std::vector<BadSave> badSaves() {
  const std::string money = line(StoreKey::Money, "1234");
  const std::string gems = line(StoreKey::Gem, "5");
  std::string garbage = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 300; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  std::string megabyte = storeKey(StoreKey::Highscore) + "=" + std::string(1 << 20, '7') + "\n";
  return {
      {"empty", "", 0, 0, true, "the file is empty"},
      {"cut short in the middle of a line", money + storeKey(StoreKey::Gem) + "=", 1234, 0, true,
       "the file ends in the middle of this line"},
      {"cut inside a number, no newline after the last line", money + storeKey(StoreKey::Gem) + "=12", 1234, 12, true,
       "it was cut short"},
      {"binary garbage", garbage + "\n" + money + gems, 1234, 5, true, "cannot be read whole"},
      {"NUL bytes", money + storeKey(StoreKey::Gem) + "=1" + std::string(1, '\0') + "2\n" + line(StoreKey::Highscore, "3"),
       1234, 0, true, "NUL byte"},
      {"CRLF line ends", storeKey(StoreKey::Money) + "=1234\r\n" + storeKey(StoreKey::Gem) + "=5\r\n", 1234, 5, false,
       ""},
      {"a key given twice", line(StoreKey::Money, "1") + gems + money, 1234, 5, true, "repeats the one of line 1"},
      {"lines ended by a carriage return alone", storeKey(StoreKey::Money) + "=1234\r" + storeKey(StoreKey::Gem) + "=5\r",
       1234, 5, true, "alone"},
      {"values outside 32 bits", line(StoreKey::Money, "99999999999") + gems + line(StoreKey::Highscore, "-2147483649"),
       0, 5, true, "outside the 32-bit range"},
      {"values that are not numbers", line(StoreKey::Money, "lots") + line(StoreKey::Gem, "0x10") + money, 1234, 0, true,
       "not a decimal integer"},
      {"a line of a megabyte", money + megabyte + gems, 1234, 5, true, "longer than"},
      {"keys with '=' or spaces", "com.Ostrevik.Tarnwold.Mon ey=7\n" + money + "a=b=3\n" + gems, 1234, 5, true,
       "cannot be read whole"},
  };
}

size_t linesWith(const eng::RecordingLog& log, const std::string& text) { return log.count(text); }

}  // namespace

// Each broken save gives a game that starts and plays (menu, hub, a run, back), one clear log line,
// every value that could be read, and the broken original kept aside untouched.
TEST(BadSaveHarness, EachBrokenSaveGivesAPlayableGame) {
  int played = 0;
  for (const BadSave& save : badSaves()) {
    SCOPED_TRACE(save.name);
    TempDirectory dir;
    const fs::path progress = dir.path() / "progress";
    writeWholeFile(progress, save.text);
    reliability::RigOptions options;
    options.dataDir = dir.path().string();
    reliability::GameRig rig(options);

    ASSERT_TRUE(rig.launch()) << rig.failure;
    ASSERT_TRUE(rig.menuToHub()) << rig.failure;
    EXPECT_EQ(rig.hub()->coinBalance, save.coins);
    EXPECT_EQ(rig.hub()->gemBalance(), save.gems);
    ASSERT_TRUE(rig.hubToRun()) << rig.failure;
    ASSERT_TRUE(rig.playRunToGameOver(4)) << rig.failure;
    const int runCoins = rig.run()->runCoins;
    ASSERT_TRUE(rig.gameOverToHub()) << rig.failure;
    EXPECT_EQ(rig.hub()->coinBalance, save.coins + runCoins);

    const fs::path aside = dir.path() / "progress.unreadable-1";
    if (save.movedAside) {
      ASSERT_TRUE(fs::exists(aside));
      EXPECT_TRUE(readWholeFile(aside) == save.text) << "the original must be kept byte for byte";
      EXPECT_EQ(linesWith(rig.log, "moved it aside to " + aside.string()), 1u);
    } else {
      EXPECT_FALSE(fs::exists(aside));
      EXPECT_EQ(linesWith(rig.log, "cannot be read whole") + linesWith(rig.log, "is damaged"), 0u);
    }
    if (*save.logged) {
      EXPECT_EQ(linesWith(rig.log, save.logged), 1u);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "progress.unreadable-2"));

    // What is on disk now is a whole save of everything the game holds.
    auto parsed = eng::FileProgressStore::parse(readWholeFile(progress));
    EXPECT_FALSE(parsed.firstProblem);
    EXPECT_EQ(parsed.values[storeKey(StoreKey::Money)], save.coins + runCoins);
    EXPECT_EQ(parsed.values[storeKey(StoreKey::SelectedHero)], 1);
    ++played;
  }
  std::printf("bad saves: %d broken save files each started, played a run and kept what could be read\n", played);
}

// A save that stops working in the middle of the game (the file replaced by a directory): the
// game goes on, one log line says so, nothing is written over what is in the way, and once the
// way is clear the next save writes everything, the coins earned meanwhile included.
TEST(BadSaveHarness, SavesFailingMidGameLeaveTheGamePlaying) {
  TempDirectory dir;
  const fs::path progress = dir.path() / "progress";
  writeWholeFile(progress, line(StoreKey::Money, "100") + line(StoreKey::SelectedHero, "2"));
  reliability::RigOptions options;
  options.dataDir = dir.path().string();
  reliability::GameRig rig(options);
  ASSERT_TRUE(rig.launch()) << rig.failure;
  ASSERT_TRUE(rig.menuToHub()) << rig.failure;
  const std::string saved = readWholeFile(progress);

  // The disk changes under the game: the save is moved away and a directory takes its place.
  fs::rename(progress, dir.path() / "kept");
  fs::create_directory(progress);
  writeWholeFile(progress / "inside", "untouched");

  int earned = 0;
  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(rig.hubToRun()) << rig.failure;
    ASSERT_TRUE(rig.playRunToGameOver(5)) << rig.failure;
    earned += rig.run()->runCoins;
    ASSERT_TRUE(rig.gameOverToHub()) << rig.failure;
  }
  EXPECT_EQ(rig.hub()->coinBalance, 100 + earned);
  EXPECT_EQ(rig.log.count("could not save"), 1u) << "one line for the same failure, not one per save";
  ASSERT_TRUE(fs::is_directory(progress));
  EXPECT_EQ(readWholeFile(progress / "inside"), "untouched");
  EXPECT_EQ(readWholeFile(dir.path() / "kept"), saved);

  // The way is clear again: the next save (the next run's end) writes everything.
  fs::remove_all(progress);
  ASSERT_TRUE(rig.hubToRun()) << rig.failure;
  ASSERT_TRUE(rig.playRunToGameOver(2)) << rig.failure;
  earned += rig.run()->runCoins;
  ASSERT_TRUE(rig.gameOverToHub()) << rig.failure;
  EXPECT_EQ(rig.log.count("again after"), 1u);
  auto parsed = eng::FileProgressStore::parse(readWholeFile(progress));
  EXPECT_FALSE(parsed.firstProblem);
  EXPECT_EQ(parsed.values[storeKey(StoreKey::Money)], 100 + earned);
  EXPECT_EQ(parsed.values[storeKey(StoreKey::PlayedWithMage)], 4);
  std::printf("failing saves: 3 runs played while every save failed (1 log line), %d coins kept and saved after\n",
              earned);
}
