/*
 * Tests the program through its command line, its input scripts and the files it leaves behind,
 * and at the end calls the choice of its data directory directly. Some runs go through
 * runInProcess(), others start the real binary through a shell or fork(). The tests that run the
 * program work in temporary directories: they write a script where one is needed, run it, and
 * compare the exit code, stderr, screenshot, trace, log or save. The replay tests also fix the
 * seed and the time, so that two runs can be compared as whole texts.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "common/HelpText.h"
#include "common/InProcessApp.h"
#include "app/DemoScene.h"
#include "app/InputScript.h"
#include "engine/backends/sdl/PngFile.h"
#include "engine/services/TempDirectory.h"

namespace fs = std::filesystem;

namespace {

// Wraps the text in single quotes for the shell. A quote inside closes the quoting, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the real binary headless; returns its exit code, stderr in *err.
int runBinary(const std::vector<std::string>& args, const fs::path& workDir, std::string* err = nullptr) {
  // The cd lets tests pass plain names such as "script.txt", and HOME set to the same directory
  // keeps a path built from it out of the real home.
  std::string command = "cd " + quoted(workDir.string()) + " && HOME=" + quoted(workDir.string()) + " " +
                        quoted(TARNWOLD_APP_PATH);
  for (const std::string& a : args) command += " " + quoted(a);
  // Each run overwrites stderr.txt, so a second run in the same directory leaves only its own
  // messages; stdout is dropped.
  command += " 2>" + quoted((workDir / "stderr.txt").string()) + " >/dev/null";
  int status = std::system(command.c_str());
  if (err) *err = readWholeFile(workDir / "stderr.txt");
  // system() gives a wait status, not an exit code, so it has to be unpacked; -1 stands for a
  // shell that did not exit normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A newline at the end adds no empty line, so a single message with its newline counts as one line
// and an empty text as none. An empty line in the middle does count.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Plain ints, so that the channels print as numbers; as uint8_t they would be printed as
// characters.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
// GoogleTest uses this to show both colours when a comparison fails.
std::ostream& operator<<(std::ostream& out, Rgb c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// A pixel of a PNG, y counted from the bottom as the game does.
Rgb pngPixel(SDL_Surface* image, int x, int yFromBottom) {
  // For an image 640 high, 2 from the bottom is row 640 - 1 - 2 = 637 from the top.
  int y = image->h - 1 - yFromBottom;
  uint8_t r = 0, g = 0, b = 0;
  // The pitch is the length of a row in bytes and may include padding, so it cannot be replaced by
  // the width times the pixel size.
  const auto* row = static_cast<const uint8_t*>(image->pixels) + y * image->pitch;
  uint32_t value = 0;
  // Copies only as many bytes as a pixel has into a value cleared before, which needs no alignment
  // and on a little-endian machine also works for pixels of three bytes.
  std::memcpy(&value, row + x * image->format->BytesPerPixel, image->format->BytesPerPixel);
  SDL_GetRGB(value, image->format, &r, &g, &b);
  return Rgb{r, g, b};
}

// Everything a run leaves behind that must be the same for the same input.
struct RunOutputs {
  std::string progress, trace, log;
};
// The names are fixed here, so a run compared this way must be given "data", "trace.txt" and
// "log.txt" as its outputs.
RunOutputs outputsOf(const fs::path& dir) {
  return {readWholeFile(dir / "data" / "progress"), readWholeFile(dir / "trace.txt"), readWholeFile(dir / "log.txt")};
}

// Taps the demo's list, drags it up and taps the button that came into view, in the headless demo.
const char* kDemoSession =
    "wait 0.3\n"
    "tap 0.5 0.262\n"               // Button 1
    "wait 0.2\n"
    "tap 0.5 0.6\n"                 // the background: a click
    "drag 0.5 0.08 0.5 0.27 0.5\n"  // the list up by most of its height
    "wait 1.5\n"
    "tap 0.5 0.2\n"
    "wait 0.1\n"
    "tap 0.5 0.13\n"
    "wait 0.5\n";

}  // namespace

TEST(AppTest, HeadlessScreenshotOfTheDemoHasTheScreenSizeAndWhatTheSceneHolds) {
  TempDirectory dir;
  writeWholeFile(dir.path() / "script.txt", "wait 0.2\nscreenshot " + (dir.path() / "demo.png").string() + "\n");
  InProcessResult run = runInProcess({"--headless", "--demo", "--size", "360x640", "--script",
                                      (dir.path() / "script.txt").string(), "--data-dir",
                                      (dir.path() / "data").string()},
                                     dir.path());
  ASSERT_EQ(run.code, 0) << run.err;
  std::string error;
  SDL_Surface* shot = eng::loadPngFile((dir.path() / "demo.png").string(), &error);
  ASSERT_NE(shot, nullptr) << error;
  EXPECT_EQ(shot->w, 360);
  EXPECT_EQ(shot->h, 640);
  // This pixel and the next lie two in from opposite corners of the 360x640 picture, so a scene
  // that fills only part of the screen would be noticed.
  EXPECT_EQ(pngPixel(shot, 2, 2), (Rgb{33, 30, 39})) << "the scene's background";
  EXPECT_EQ(pngPixel(shot, 357, 637), (Rgb{33, 30, 39}));
  eng::Color3B marker = app::DemoScene::kMarkerColor;
  int mx = int(app::DemoScene::kMarkerCentre.x * 360), my = int(app::DemoScene::kMarkerCentre.y * 640);
  EXPECT_EQ(pngPixel(shot, mx, my), (Rgb{marker.r, marker.g, marker.b})) << "the marker square at its place";
  // Its edges: half its side from the centre.
  int half = int(app::DemoScene::kMarkerSide * 360 / 2);
  // One pixel inside the left edge must be marker, two outside must be background. The two pixels
  // between are left untested, since the centre and the half side are both cut to whole numbers.
  EXPECT_EQ(pngPixel(shot, mx - half + 1, my), (Rgb{marker.r, marker.g, marker.b}));
  EXPECT_EQ(pngPixel(shot, mx - half - 2, my), (Rgb{33, 30, 39}));
  SDL_FreeSurface(shot);
}

TEST(AppTest, AScriptedTapPlaysTheClickAndLogsIt) {
  TempDirectory dir;
  writeWholeFile(dir.path() / "script.txt", "wait 0.5\ntap 0.5 0.6\nwait 0.5\n");
  std::string err;
  int code = runBinary({"--headless", "--demo", "--script", "script.txt", "--data-dir", "data", "--trace", "trace.txt",
                        "--log", "log.txt"},
                       dir.path(), &err);
  ASSERT_EQ(code, 0) << err;
  // The whole trace is compared, so a second click or another scene would fail the test as well.
  EXPECT_EQ(lines(readWholeFile(dir.path() / "trace.txt")),
            (std::vector<std::string>{"scene DemoScene", "sound Click.wav"}));
  // 0.6 of 960 is 576; the log line is written exactly as formatted.
  EXPECT_EQ(lines(readWholeFile(dir.path() / "log.txt")), (std::vector<std::string>{"Demo tap at 270.0, 576.0"}));
}

TEST(AppTest, TheGameStartsWithTheAdServiceAndTheMainMenu) {
  TempDirectory dir;
  writeWholeFile(dir.path() / "script.txt", "wait 0.5\n");
  std::string err;
  ASSERT_EQ(runBinary({"--headless", "--script", "script.txt", "--data-dir", "data", "--trace", "trace.txt"},
                      dir.path(), &err),
            0)
      << err;
  std::vector<std::string> trace = lines(readWholeFile(dir.path() / "trace.txt"));
  std::vector<std::string> start = {"ad init AdColony", "ad init InMobi", "ad init Appnext", "ad init mediator"};
  // Makes sure that begin() + 4 below stays inside the trace. The first four lines must come in
  // this order, while the menu's line may stand anywhere.
  ASSERT_GE(trace.size(), start.size() + 1);
  EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 4), start);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "scene MainMenuScene"), trace.end());
}

TEST(AppTest, AScriptReplayedGivesTheSameSaveTraceAndLog) {
  // The demo writes its button presses to the save; the game's own scenes do the same with theirs.
  for (const char* mode : {"--demo", "--ads=ready"}) {
    TempDirectory first, second;
    for (const TempDirectory* dir : {&first, &second}) {
      writeWholeFile(dir->path() / "script.txt", kDemoSession);
      std::string err;
      // The start lies two seconds before midnight and the script lasts about 3.1 seconds, waits
      // and drag together, so its time reaches past a change of date.
      ASSERT_EQ(runBinary({"--headless", mode, "--seed", "7", "--time", "2026-03-01T23:59:58", "--script", "script.txt",
                           "--data-dir", "data", "--trace", "trace.txt", "--log", "log.txt"},
                          dir->path(), &err),
                0)
          << err;
    }
    RunOutputs a = outputsOf(first.path()), b = outputsOf(second.path());
    EXPECT_EQ(a.progress, b.progress) << mode;
    EXPECT_EQ(a.trace, b.trace) << mode;
    EXPECT_EQ(a.log, b.log) << mode;
    // Two runs that both did nothing would compare equal too, so the demo's known results are
    // checked as well; the key in the save belongs to the demo alone.
    if (std::string(mode) == "--demo") {
      // The session really did something: two buttons pressed, one of them after the drag.
      EXPECT_NE(a.progress.find("DemoButton1Presses=1"), std::string::npos) << a.progress;
      EXPECT_EQ(std::count(a.trace.begin(), a.trace.end(), '\n'), 5) << a.trace;
    }
  }
}

TEST(AppTest, ARecordedSessionReplaysToTheSameResult) {
  TempDirectory original, replay;
  writeWholeFile(original.path() / "script.txt", kDemoSession);
  // Everything both runs share stands here once; only the script and the recording differ, so a
  // difference in the results comes from the recorded input.
  std::vector<std::string> common = {"--headless", "--demo", "--seed", "3", "--time", "2026-06-01T12:00:00",
                                     "--data-dir", "data", "--trace", "trace.txt", "--log", "log.txt"};
  std::vector<std::string> recordArgs = common;
  recordArgs.insert(recordArgs.end(), {"--script", "script.txt", "--record", "recorded.txt"});
  std::string err;
  ASSERT_EQ(runBinary(recordArgs, original.path(), &err), 0) << err;
  std::string recorded = readWholeFile(original.path() / "recorded.txt");
  // The drag must be recorded as a drag, or the replay would not move the list the same way.
  EXPECT_NE(recorded.find("drag "), std::string::npos) << recorded;

  // The replay gets a directory of its own, so it starts without the save that the first run
  // wrote.
  writeWholeFile(replay.path() / "script.txt", recorded);
  std::vector<std::string> replayArgs = common;
  replayArgs.insert(replayArgs.end(), {"--script", "script.txt"});
  ASSERT_EQ(runBinary(replayArgs, replay.path(), &err), 0) << err;
  RunOutputs a = outputsOf(original.path()), b = outputsOf(replay.path());
  // Keeps the comparisons below from passing on two empty saves.
  EXPECT_FALSE(a.progress.empty());
  EXPECT_EQ(a.progress, b.progress);
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_EQ(a.log, b.log);
}

TEST(AppTest, BadArgumentsGiveOneLineNamingTheProblemAndExitCode2) {
  TempDirectory dir;
  writeWholeFile(dir.path() / "bad.txt", "wait 1\n# fine\ntap 0.5 middle\n");
  writeWholeFile(dir.path() / "a-file", "");
  std::string bad = (dir.path() / "bad.txt").string();
  // A directory cannot be made below a regular file, whatever rights the user running the tests
  // has.
  std::string underFile = (dir.path() / "a-file" / "data").string();
  const std::string fifo = (dir.path() / "script.fifo").string();
  // Opening a FIFO to read waits for a writer, and none ever comes here, so a program that simply
  // opened it would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string huge = (dir.path() / "huge.txt").string();
  writeWholeFile(huge, "wait 1\n");
  // One byte over the limit is the smallest size that must be refused. The file is lengthened
  // without its content being written out.
  fs::resize_file(huge, app::kMaxScriptBytes + 1);
  const std::string fifoSaveDir = (dir.path() / "fifo-save").string(), deviceSaveDir = (dir.path() / "device-save").string();
  fs::create_directories(fifoSaveDir);
  ASSERT_EQ(mkfifo((fifoSaveDir + "/progress").c_str(), 0644), 0);
  fs::create_directories(deviceSaveDir);
  // Reading /dev/zero never reaches an end, so the kind of file has to be noticed before its
  // content is read.
  fs::create_symlink("/dev/zero", deviceSaveDir + "/progress");
  struct Case {
    std::vector<std::string> args;
    // Only a pointer: the entry made from underFile.c_str() relies on that string staying alive
    // and unchanged while the table is used.
    const char* mentions;
  } cases[] = {
      {{"--headless", "--size", "0x0"}, "--size"},
      {{"--headless", "--size", "540by960"}, "540by960"},
      {{"--headless", "--size"}, "needs a value"},
      {{"--headless", "--frobnicate"}, "--frobnicate"},
      {{"--headless", "--script", bad}, "line 3"},
      {{"--headless", "--script", (dir.path() / "missing.txt").string()}, "missing.txt"},
      {{"--headless", "--data-dir", underFile}, underFile.c_str()},
      {{"--headless", "--ads", "maybe"}, "--ads"},
      {{"--headless", "--seed", "seven"}, "--seed"},
      // A number is digits alone: no blanks, no '+', nothing after it, nothing past the range.
      {{"--headless", "--seed", " 7"}, "--seed"},
      {{"--headless", "--seed", "+7"}, "--seed"},
      {{"--headless", "--seed", "7s"}, "--seed"},
      {{"--headless", "--seed", "99999999999999999999"}, "--seed"},
      {{"--simulate", "+2"}, "--simulate"},
      {{"--headless", "--time", "2026-02-30T10:00:00"}, "2026-02-30"},
      {{"--headless", "--time", "0000-01-01T00:00:00"}, "from 1970 to 2200"},
      {{"--headless", "--time", "9999-12-31T23:59:59"}, "from 1970 to 2200"},
      {{"--headless", "--time", "2300-01-01T00:00:00"}, "from 1970 to 2200"},
      // Scripts that are not files, or too large: a clear error instead of an empty run or a
      // reading without end.
      {{"--headless", "--script", dir.path().string()}, "is a directory, not a regular file"},
      {{"--headless", "--script", fifo}, "is a FIFO, not a regular file"},
      {{"--headless", "--script", "/dev/zero"}, "is a device, not a regular file"},
      {{"--headless", "--script", huge}, "larger than 8 MiB"},
      // The simulator's save likewise.
      {{"--simulate", "1", "--data-dir", fifoSaveDir}, "is a FIFO, not a regular file"},
      {{"--simulate", "1", "--data-dir", deviceSaveDir}, "is a device, not a regular file"},
  };
  for (const Case& c : cases) {
    InProcessResult run = runInProcess(c.args, dir.path());
    // The last argument names the case in a failure message, as the loop itself does not tell
    // which row it is on.
    std::string shown = c.args.back();
    EXPECT_EQ(run.code, 2) << shown;
    EXPECT_EQ(lines(run.err).size(), 1u) << shown << ": " << run.err;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << shown << ": " << run.err;
  }
  // The real process as well: a clean exit, not a crash.
  std::string err;
  EXPECT_EQ(runBinary({"--headless", "--size", "0x0"}, dir.path(), &err), 2);
  EXPECT_EQ(lines(err).size(), 1u) << err;
}

// A run whose work could not be done whole exits 1 with a line naming it.
TEST(AppTest, AScreenshotThatCannotBeWrittenWholeFailsTheRun) {
  TempDirectory dir;
  // /dev/full can be opened, but every write to it fails with "No space left on device", so the
  // failure comes while writing and not on opening.
  fs::create_symlink("/dev/full", dir.path() / "full.png");
  writeWholeFile(dir.path() / "script.txt", "wait 0.2\nscreenshot " + (dir.path() / "full.png").string() + "\n");
  InProcessResult run = runInProcess({"--headless", "--demo", "--script", (dir.path() / "script.txt").string(),
                                      "--data-dir", (dir.path() / "data").string()},
                                     dir.path());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("script line 2: cannot write the screenshot " + (dir.path() / "full.png").string() +
                         ": No space left on device"),
            std::string::npos)
      << run.err;
}

// Without a script nothing ends a headless run but a signal: it says so, and SIGINT ends it cleanly
// with its save written. The signal goes once the program has said it runs, however long a busy
// machine takes to get there.
TEST(AppTest, HeadlessWithoutAScriptSaysItRunsUntilInterruptedAndEndsCleanlyOnSigint) {
  using std::chrono::steady_clock;
  TempDirectory dir;
  const fs::path errFile = dir.path() / "stderr.txt";
  // runBinary() waits until the program has ended, so it cannot send a signal in between; the
  // child is started by hand to have its process id.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child is a copy of the test process until execl() succeeds. _exit() ends it without
    // running the exit handlers or flushing the buffers it inherited.
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    setenv("HOME", dir.path().c_str(), 1);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(err, 2);
    // The list of arguments is variadic, so its end needs a null of pointer type.
    execl(TARNWOLD_APP_PATH, TARNWOLD_APP_PATH, "--headless", "--data-dir", "data", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Reaps the child when it has ended within the time given; kills it when it has not.
  auto endsWithin = [child](std::chrono::seconds limit, int& status) {
    const auto until = steady_clock::now() + limit;
    // WNOHANG makes waitpid() return at once, and the child is asked before the clock, so a limit
    // of zero is a single look. Once this has returned true the child is reaped, and its id must
    // not be signalled or waited for again.
    while (waitpid(child, &status, WNOHANG) != child) {
      if (steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  };
  auto killChild = [child] {
    kill(child, SIGKILL);
    // Reaps the killed child, so that no zombie stays behind for the rest of the tests.
    waitpid(child, nullptr, 0);
  };
  auto saysItRuns = [&] { return readWholeFile(errFile).find("running until interrupted") != std::string::npos; };
  const auto until = steady_clock::now() + std::chrono::minutes(5);
  int status = 0;
  while (!saysItRuns() && steady_clock::now() < until) {
    // An early end, a failed execl() with code 127 among them, is reported at once instead of
    // after five minutes. FAIL() leaves the test, which needs no killing here as the child is
    // already reaped.
    if (endsWithin(std::chrono::seconds(0), status)) FAIL() << "ended by itself: " << readWholeFile(errFile);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Asked again because the loop also ends when the time is up.
  if (!saysItRuns()) {
    killChild();
    FAIL() << "never said it runs until interrupted: " << readWholeFile(errFile);
  }
  // The message alone does not show that the program waits: it must still be running now, or there
  // would be nothing to interrupt.
  ASSERT_FALSE(endsWithin(std::chrono::seconds(0), status)) << "ended by itself: " << readWholeFile(errFile);
  kill(child, SIGINT);
  if (!endsWithin(std::chrono::minutes(5), status)) {
    killChild();
    FAIL() << "SIGINT did not end it";
  }
  // A program that left SIGINT to its default action would be killed by it; a normal exit shows
  // that it handled the signal.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status) << ": " << readWholeFile(errFile);
  EXPECT_EQ(WEXITSTATUS(status), 0) << readWholeFile(errFile);
  EXPECT_TRUE(fs::exists(dir.path() / "data" / "progress")) << "the save is written at the end";
}

TEST(AppTest, HelpIsTheWholeTextOnce) {
  TempDirectory dir;
  InProcessResult run = runInProcess({"--help"}, dir.path());
  EXPECT_EQ(run.code, 0);
  // Comparing the whole output also catches a text printed twice or any line added around it.
  EXPECT_EQ(run.out, kHelpText);
  EXPECT_EQ(run.err, "");
  InProcessResult shortHelp = runInProcess({"-h"}, dir.path());
  EXPECT_EQ(shortHelp.code, 0);
  EXPECT_EQ(shortHelp.out, run.out);
  InProcessResult version = runInProcess({"--version"}, dir.path());
  EXPECT_EQ(version.code, 0);
  // rfind() with position 0 can match only at the start, so this tests the prefix and leaves the
  // version number open.
  EXPECT_EQ(version.out.rfind("Tarnwold ", 0), 0u) << version.out;
}

TEST(AppTest, TheDefaultDataDirectoryFollowsXdg) {
  app::AppEnvironment environment;
  environment.home = "/home/player";
  EXPECT_EQ(app::defaultDataDir(environment), "/home/player/.local/share/tarnwold");
  environment.xdgDataHome = "/data";
  EXPECT_EQ(app::defaultDataDir(environment), "/data/tarnwold");
  // The XDG specification has relative paths ignored, so the directory falls back to the one under
  // home.
  environment.xdgDataHome = "relative/ignored";
  EXPECT_EQ(app::defaultDataDir(environment), "/home/player/.local/share/tarnwold");
}
