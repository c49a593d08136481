// The settings and backups through the real app, headless on 540x960, with the desktop's files: a
// setting survives a restart, and a backup restored gives back the progress file byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/InProcessApp.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/services/TempDirectory.h"

namespace fs = std::filesystem;

namespace {

struct ScriptedApp {
  int run(const std::string& script) {
    writeWholeFile(dir.path() / "script.txt", script);
    std::vector<std::string> args{"--headless", "--data-dir", data().string(), "--seed", "3", "--time",
                                  "2026-12-23T10:00:00", "--script", (dir.path() / "script.txt").string(), "--trace",
                                  (dir.path() / "trace.txt").string(), "--log", (dir.path() / "log.txt").string()};
    return runInProcess(args, dir.path()).code;
  }
  fs::path data() const { return dir.path() / "data"; }
  std::vector<std::string> lines(const char* file) const {
    std::vector<std::string> result;
    std::istringstream in(readWholeFile(dir.path() / file));
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
  std::string progress() const { return readWholeFile(data() / "progress"); }
  TempDirectory dir;
};

long count(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

// "tap X Y" on a point of the settings panel (fractions of its image) once it stands in the middle
// of the 540x960 screen, scaled to 0.44 of the height or 0.79 of the width, whichever is less.
std::string tapPanel(double px, double py) {
  int w = 0, h = 0;
  eng::HeadlessRenderer::readPngSize(std::string(TARNWOLD_ASSET_DIR) + "/BigTable.png", w, h);
  const double scale = std::min(0.44 * 960 / h, 0.79 * 540 / w);
  char line[64];
  std::snprintf(line, sizeof line, "tap %.4f %.4f\n", (270 + (px - 0.5) * w * scale) / 540,
                (480 + (py - 0.5) * h * scale) / 960);
  return line;
}

const std::string kOpenSettings = "wait 0.5\ntap 0.03 0.425\nwait 0.6\n";
const std::string kSound = tapPanel(0.75, 0.83), kMusic = tapPanel(0.75, 0.68);
const std::string kBackUp = tapPanel(0.3, 0.235), kRestore = tapPanel(0.7, 0.235);

}  // namespace

TEST(SettingsApp, ASettingSurvivesARestart) {
  ScriptedApp app;
  ASSERT_EQ(app.run(kOpenSettings + kSound + kMusic + "key Escape\nwait 0.6\nquit\n"), app::kExitOk);
  std::vector<std::string> trace = app.lines("trace.txt");
  EXPECT_EQ(count(trace, "sound Click.wav"), 1) << "the settings button only: the sound was off from then on";
  EXPECT_EQ(count(trace, "volume 0.03"), 1);
  std::string progress = app.progress();
  EXPECT_NE(progress.find("com.Ostrevik.Tarnwold.SoundEffects=0\n"), std::string::npos) << progress;

  ASSERT_EQ(app.run("wait 0.5\nkey Return\nwait 1.5\nquit\n"), app::kExitOk);
  trace = app.lines("trace.txt");
  EXPECT_EQ(count(trace, "sound Click.wav"), 0);
  EXPECT_EQ(count(trace, "volume 0.03"), 1);
  EXPECT_EQ(count(trace, "scene ShopScene"), 1);
}

TEST(SettingsApp, ABackupRestoredGivesBackTheProgressFileByteForByteAndADamagedOneChangesNothing) {
  ScriptedApp app;
  ASSERT_EQ(app.run(kOpenSettings + kBackUp + "quit\n"), app::kExitOk);
  const std::string atBackup = app.progress();
  const fs::path backup = app.data() / "backup" / "tarnwold-backup.txt";
  ASSERT_TRUE(fs::exists(backup));
  EXPECT_EQ(readWholeFile(backup), atBackup);

  // Play on (a hub visit rolls the day's curse) and change a setting, then restore.
  ASSERT_EQ(app.run("wait 0.5\nkey Return\nwait 1.5\ntap 0.9 0.88\nwait 1.5\n" + kOpenSettings + kMusic + kRestore +
                    "wait 1.5\nquit\n"),
            app::kExitOk);
  EXPECT_EQ(app.progress(), atBackup);
  const std::string replaced = readWholeFile(app.data() / "backup" / "replaced-1.txt");
  EXPECT_NE(replaced.find("com.Ostrevik.Tarnwold.CurseDay=23\n"), std::string::npos) << replaced;
  EXPECT_NE(replaced.find("com.Ostrevik.Tarnwold.MusicVolume=3\n"), std::string::npos) << replaced;
  EXPECT_EQ(count(app.lines("trace.txt"), "scene MainMenuScene"), 3) << "the menu, home from the hub, and after the restore";

  // A damaged backup: refused, said in the log, nothing replaced.
  writeWholeFile(backup, atBackup + "com.Ostrevik.Tarnwold.Money=lots\n");
  ASSERT_EQ(app.run(kOpenSettings + kMusic + kRestore + "wait 1.5\nquit\n"), app::kExitOk);
  std::string afterRefusal = app.progress();
  EXPECT_NE(afterRefusal.find("com.Ostrevik.Tarnwold.MusicVolume=3\n"), std::string::npos) << afterRefusal;
  EXPECT_FALSE(fs::exists(app.data() / "backup" / "replaced-2.txt"));
  std::vector<std::string> log = app.lines("log.txt");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
    return line.rfind("Restore: refused, the progress is unchanged: damaged at line ", 0) == 0;
  })) << readWholeFile(app.dir.path() / "log.txt");
}
