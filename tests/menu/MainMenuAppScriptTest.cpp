/*
 * Drives the whole app from a script of taps, keys and waits, then checks the trace and the saved
 * progress it leaves behind. A ScriptedApp owns a temporary directory holding the script, the data
 * directory, the trace and the log, so a test calls run() first and reads trace() or progress()
 * afterwards. The seed and the clock are pinned, which makes the traces of two runs comparable
 * line by line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "engine/services/TempDirectory.h"

namespace fs = std::filesystem;

namespace {

// Plays a script on the real app, headless, from a fresh data directory; returns the trace lines.
struct ScriptedApp {
  // Returns the app's exit code. The streams and the environment are locals that the app reaches
  // through pointers, so they must outlive the runApp call, and what is printed to them is
  // dropped. A second run on the same object meets the data directory the first one left.
  int run(const std::string& script, const std::vector<std::string>& extraArgs = {}) {
    writeWholeFile(dir.path() / "script.txt", script);
    std::vector<std::string> args{"--headless", "--data-dir", (dir.path() / "data").string(), "--seed", "3",
                                  "--time", "2026-12-23T10:00:00", "--script", (dir.path() / "script.txt").string(),
                                  "--trace", (dir.path() / "trace.txt").string(), "--log", (dir.path() / "log.txt").string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::ostringstream out, err;
    app::AppEnvironment environment;
    environment.assetDir = TARNWOLD_ASSET_DIR;
    environment.home = dir.path().string();
    environment.out = &out;
    environment.err = &err;
    return app::runApp(args, environment);
  }
  std::vector<std::string> trace() const { return lines(readWholeFile(dir.path() / "trace.txt")); }
  std::string progress() const { return readWholeFile(dir.path() / "data" / "progress"); }
  // Splits at newlines and drops them; an empty text gives no lines, and a final newline adds no
  // empty one.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  TempDirectory dir;
};

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(MainMenuAppScriptTest, FromLaunchThroughTheAboutPanelIntoTheHubAndHomeAgain) {
  ScriptedApp app;
  ASSERT_EQ(app.run("wait 0.5\n"
                    "tap 0.03 0.825\n"   // info: no sound
                    "wait 0.6\n"
                    "tap 0.5 0.15\n"     // "Play" under the panel: a click only
                    "key Escape\n"       // closes the panel
                    "wait 0.6\n"
                    "key Return\n"       // "Play"
                    "wait 1.2\n"
                    "tap 0.2 0.475\n"    // the curse panel
                    "wait 0.6\n"
                    "tap 0.9 0.88\n"     // home, under an open panel: nothing
                    "key Escape\n"
                    "wait 0.6\n"
                    "tap 0.9 0.88\n"     // home
                    "wait 1.2\n"
                    "quit\n"),
            app::kExitOk);
  std::vector<std::string> trace = app.trace();
  std::vector<std::string> scenes;
  // rfind from position 0 can match at the start only, so this is a prefix test.
  for (const std::string& line : trace)
    if (line.rfind("scene ", 0) == 0) scenes.push_back(line);
  EXPECT_EQ(scenes, (std::vector<std::string>{"scene MainMenuScene", "scene ShopScene", "scene MainMenuScene"}));
  EXPECT_TRUE(has(trace, "music Music.mp3 loop"));
  EXPECT_TRUE(has(trace, "volume 0.01"));
  EXPECT_TRUE(has(trace, "ad ready? 1 yes"));
  // Click for "Play" under the panel, Escape, Return, the curse tile, Escape and home: six clicks.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "sound Click.wav"), 6);
  std::string progress = app.progress();
  // The newline in the searched text ends the value: without it, a stored 12 would also pass for
  // 1.
  EXPECT_NE(progress.find("com.Ostrevik.Tarnwold.SelectedHero=1\n"), std::string::npos) << progress;
  EXPECT_NE(progress.find("com.Ostrevik.Tarnwold.CurseDay=23\n"), std::string::npos) << progress;
}

TEST(MainMenuAppScriptTest, ReturnPlaysLikeTapsOnPlayAndCrawl) {
  // Two objects, so two directories: the second run cannot see progress saved by the first.
  ScriptedApp taps, keys;
  // Each wait of 1.2 s outlasts the one-second fade, so the second press reaches the hub and not
  // the transition.
  ASSERT_EQ(taps.run("wait 0.5\ntap 0.5 0.15\nwait 1.2\ntap 0.5 0.15\nwait 1.2\nquit\n"), app::kExitOk);
  ASSERT_EQ(keys.run("wait 0.5\nkey Return\nwait 1.2\nkey Return\nwait 1.2\nquit\n"), app::kExitOk);
  EXPECT_EQ(taps.trace(), keys.trace());
  EXPECT_EQ(taps.progress(), keys.progress());
  EXPECT_TRUE(has(keys.trace(), "scene GameScene"));
}
