#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/InProcessApp.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/TempDirectory.h"

namespace fs = std::filesystem;

namespace {

constexpr float kScreenW = 540, kScreenH = 960;

// Where a button of the game-over panel stands on screen once the panel has risen: the panel is
// centred, scaled to 0.35 of the screen height, and places its buttons at fractions of its image.
std::string gameOverTap(float fx, float fy) {
  int w = 0, h = 0;
  eng::HeadlessRenderer::readPngSize(std::string(TARNWOLD_ASSET_DIR) + "/GameOverTable.png", w, h);
  float scale = 0.35f * kScreenH / static_cast<float>(h);
  float x = kScreenW / 2 + (fx - 0.5f) * static_cast<float>(w) * scale;
  float y = kScreenH / 2 + (fy - 0.5f) * static_cast<float>(h) * scale;
  std::ostringstream line;
  line << "tap " << x / kScreenW << " " << y / kScreenH << "\n";
  return line.str();
}

struct Session {
  int code = 0;
  std::string progress, trace, log, err;
};

Session play(const fs::path& dir, const std::string& script) {
  fs::create_directories(dir);
  std::ofstream(dir / "script.txt") << script;
  Session s;
  InProcessResult result =
      runInProcess({"--headless", "--size", "540x960", "--seed", "7", "--time", "2026-12-23T10:00:00", "--data-dir",
                    (dir / "data").string(), "--script", (dir / "script.txt").string(), "--trace",
                    (dir / "trace.txt").string(), "--log", (dir / "log.txt").string()},
                   dir);
  s.code = result.code;
  s.err = result.err;
  s.progress = readWholeFile(dir / "data" / "progress");
  s.trace = readWholeFile(dir / "trace.txt");
  s.log = readWholeFile(dir / "log.txt");
  return s;
}

std::map<std::string, int32_t> saved(const Session& s) { return eng::FileProgressStore::parse(s.progress).values; }

int32_t value(const Session& s, const std::string& name) {
  auto values = saved(s);
  auto it = values.find("com.Ostrevik.Tarnwold." + name);
  return it == values.end() ? 0 : it->second;
}

int count(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  int n = 0;
  for (std::string l; std::getline(in, l);) n += l == line ? 1 : 0;
  return n;
}

// Menu, hub, a run with hops, a fight, a skill, a pause, death, "2x coins" twice, then "Restart".
std::string wholeRunScript() {
  return "key Return\nwait 1.2\n"              // "Play": to the hub
         "key Return\nwait 1.5\n"              // "Crawl": into a run
         "key Up\nwait 1.2\nkey Left\nwait 1.2\n"
         "key 1\nwait 0.5\n"                    // the first skill
         "key P\nwait 1.2\nkey P\nwait 1.2\n"   // pause and resume
         "wait 900\n"                           // the step clock hops on until the hero falls
         + gameOverTap(0.725f, 0.65f) + "wait 0.2\n"  // "2x coins"
         + gameOverTap(0.725f, 0.65f) + "wait 0.2\n"  // again: refused
         + "key Return\nwait 1.5\n"             // "Restart"
           "quit\n";
}

}  // namespace

TEST(WholeRunEndToEnd, ARunPlayedFromLaunchToRestartSavesWhatItEarned) {
  TempDirectory dir;
  Session s = play(dir.path() / "a", wholeRunScript());
  ASSERT_EQ(s.code, 0) << s.err;

  // The scenes in order: the run, then a fresh run after "Restart".
  EXPECT_EQ(count(s.trace, "scene MainMenuScene"), 1);
  EXPECT_EQ(count(s.trace, "scene ShopScene"), 1);
  EXPECT_EQ(count(s.trace, "scene GameScene"), 2);
  EXPECT_EQ(count(s.trace, "sound GameOver.wav"), 1);
  // The doubling asks for the ad once and is refused the second time.
  EXPECT_EQ(count(s.trace, "ad show 1"), 1);
  EXPECT_GE(count(s.trace, "sound CANT.wav"), 1);
  EXPECT_NE(s.log.find("Hero stats: Maximum health: "), std::string::npos);
  EXPECT_NE(s.log.find("Time is up"), std::string::npos);

  // What the finished run wrote: records equal, coins doubled once, the counters of one Knight run.
  int32_t coins = value(s, "MoneysCollected");
  EXPECT_GT(coins, 0);
  EXPECT_EQ(value(s, "Money"), 2 * coins);
  EXPECT_GT(value(s, "Highscore"), 0);
  EXPECT_EQ(value(s, "Highscore"), value(s, "LevelsCompleted"));
  EXPECT_EQ(value(s, "PlayedWithKnight"), 1);
  EXPECT_EQ(value(s, "SelectedHero"), 1);
  EXPECT_GE(value(s, "SkillsUsed"), 1);
  EXPECT_EQ(value(s, "SteppedOnTilesCount"), value(s, "Highscore") + 1);
}

TEST(WholeRunEndToEnd, TheSameScriptSeedAndTimeGiveTheSameSaveTraceAndLog) {
  TempDirectory dir;
  Session first = play(dir.path() / "a", wholeRunScript());
  Session second = play(dir.path() / "b", wholeRunScript());
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.progress, second.progress);
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_EQ(first.log, second.log);
}

TEST(WholeRunEndToEnd, KeysPlayARunExactlyAsTapsOnTheNodesTheyStandFor) {
  // The hub's "Crawl" and the menu's "Play" sit at (0.5, 0.15); the forward, left and right islands
  // ahead of a hero at rest at (0.5, 0.604), (0.2, 0.458) and (0.8, 0.458).
  const std::string keys = "key Return\nwait 1.2\nkey Return\nwait 1.5\nkey Up\nwait 1.2\nkey Left\nwait 1.2\n"
                           "key Right\nwait 1.2\nwait 900\nquit\n";
  const std::string taps = "tap 0.5 0.15\nwait 1.2\ntap 0.5 0.15\nwait 1.5\ntap 0.5 0.604\nwait 1.2\n"
                           "tap 0.2 0.458\nwait 1.2\ntap 0.8 0.458\nwait 1.2\nwait 900\nquit\n";
  TempDirectory dir;
  Session byKeys = play(dir.path() / "keys", keys);
  Session byTaps = play(dir.path() / "taps", taps);
  ASSERT_EQ(byKeys.code, 0) << byKeys.err;
  ASSERT_EQ(byTaps.code, 0) << byTaps.err;
  EXPECT_GT(value(byKeys, "Highscore"), 3);
  EXPECT_EQ(byKeys.progress, byTaps.progress);
}
