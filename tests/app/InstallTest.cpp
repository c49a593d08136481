// A clean install into an empty prefix: the program, its assets where the installed program looks,
// the desktop entry, icons and metadata (valid for the desktop's own tools), and the installed game
// starting from there without the build tree.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/services/TempDirectory.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppId = "com.ostrevik.tarnwold";

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command line; its exit code, with stdout and stderr in *output.
int run(const std::string& command, const fs::path& outputFile, std::string* output) {
  int status = std::system((command + " >" + quoted(outputFile.string()) + " 2>&1").c_str());
  std::ifstream in(outputFile);
  *output = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

#ifdef TARNWOLD_APP_PATH
TEST(Install, ACleanInstallHoldsTheGameItsAssetsAndDesktopFilesAndTheInstalledGameStartsFromThere) {
  TempDirectory dir;
  const fs::path prefix = dir.path() / "prefix";
  std::string output;
  ASSERT_EQ(run(quoted(TARNWOLD_CMAKE_COMMAND) + " --install " + quoted(TARNWOLD_BUILD_DIR) + " --prefix " +
                    quoted(prefix.string()),
                dir.path() / "install.txt", &output),
            0)
      << output;

  const fs::path share = prefix / "share";
  for (const fs::path& expected :
       {prefix / "bin" / "tarnwold", share / "tarnwold" / "assets" / "fonts" / "pixel.ttf",
        share / "tarnwold" / "assets" / "Knight.png", share / "tarnwold" / "assets" / "Music.mp3",
        share / "applications" / (std::string(kAppId) + ".desktop"),
        share / "metainfo" / (std::string(kAppId) + ".metainfo.xml")})
    EXPECT_TRUE(fs::is_regular_file(expected)) << expected << " was not installed";
  for (const char* size : {"32x32", "64x64", "128x128", "256x256"})
    EXPECT_TRUE(fs::is_regular_file(share / "icons" / "hicolor" / size / "apps" / (std::string(kAppId) + ".png")))
        << "no " << size << " icon";

  EXPECT_EQ(run("desktop-file-validate " + quoted((share / "applications" / (std::string(kAppId) + ".desktop")).string()),
                dir.path() / "desktop.txt", &output),
            0)
      << output;
  EXPECT_EQ(run("appstreamcli validate --no-net " +
                    quoted((share / "metainfo" / (std::string(kAppId) + ".metainfo.xml")).string()),
                dir.path() / "metainfo.txt", &output),
            0)
      << output;

  // Started from the prefix, far from the build tree and its assets, the game finds everything.
  const fs::path script = dir.path() / "script.txt";
  const fs::path shot = dir.path() / "menu.png";
  std::ofstream(script) << "wait 0.5\nscreenshot " << shot.string() << "\nquit\n";
  const fs::path log = dir.path() / "log.txt";
  ASSERT_EQ(run("cd / && env -u TARNWOLD_ASSETS HOME=" + quoted(dir.path().string()) + " " +
                    quoted((prefix / "bin" / "tarnwold").string()) + " --headless --data-dir " +
                    quoted((dir.path() / "data").string()) + " --script " + quoted(script.string()) + " --log " +
                    quoted(log.string()),
                dir.path() / "game.txt", &output),
            0)
      << output;
  std::ifstream logFile(log);
  std::string logText((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_EQ(logText.find("issing"), std::string::npos) << logText;
  EXPECT_EQ(logText.find("cannot"), std::string::npos) << logText;
  EXPECT_TRUE(fs::is_regular_file(shot));
  EXPECT_GT(fs::file_size(shot), 5000u) << "the menu, drawn";
}
#endif
