#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/InProcessApp.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/TempDirectory.h"
#include "reliability/GameProcess.h"

// Harnesses of the data directory as players' machines have it: a disk that fills up and frees
// again, two copies of the game at once, outputs named like the save, a save that is a link, a
// FIFO or read-only, a file size limit. Each runs the real program.

using namespace reliability;

// Six runs on a full disk: every save fails and the coins stay in memory. The disk is freed, the
// game is stopped with SIGTERM, and its last save holds everything the six runs earned.
TEST(DataDirHarness, ValuesKeptThroughAFullDiskAreSavedWhenTheGameIsStopped) {
  TempDirectory dir;
  const Values start = {{kMoney, 1000}, {"com.Ostrevik.Tarnwold.SelectedHero", 1}};
  // What the six runs earn, on a disk with room.
  writeWholeFile(dir.path() / "runs.txt", runsScript(6));
  writeSave(dir.path() / "roomy", start);
  std::string err;
  ASSERT_EQ(runToEnd(gameArgs(dir.path() / "roomy", dir.path() / "runs.txt"), dir.path(), &err), 0) << err;
  const Values earned = savedValues(dir.path() / "roomy");
  ASSERT_GT(earned.at(kMoney), 1000);

  FillableDisk disk(dir.path() / "disk");
  writeSave(disk.dataDir(), start);
  disk.fill();
  // The marker: a screenshot after the sixth run (under a size limit its failure is the marker).
  const fs::path marker = dir.path() / "six-runs-played.png";
  writeWholeFile(dir.path() / "full.txt", runsScript(6) + "screenshot " + marker.string() + "\nwait 100000\n");
  // The log lines (on stderr) go through a pipe, which no size limit cuts.
  const std::vector<std::string> args = gameArgs(disk.dataDir(), dir.path() / "full.txt");
  ASSERT_EQ(::mkfifo((dir.path() / "err.fifo").c_str(), 0644), 0);
  GameProcess game(args, dir.path(), dir.path() / "err.fifo", !disk.isTmpfs());
  std::string output;
  std::thread reader([&output, fifo = dir.path() / "err.fifo"] {
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
    ::close(fd);
  });
  ASSERT_TRUE(waitFor([&] { return fs::exists(marker); }));
  EXPECT_EQ(savedValues(disk.dataDir()).at(kMoney), 1000) << "the saves were meant to fail";

  disk.free(game);
  game.signal(SIGTERM);
  EXPECT_EQ(game.wait(), 128 + SIGTERM) << "stopped before its script ended";
  reader.join();
  const std::string& log = output;
  EXPECT_GE(countOf(log, "could not save"), 1) << log;
  EXPECT_EQ(countOf(log, "saved at exit"), 1) << log;
  EXPECT_NE(log.find("stopped by SIGTERM before the script ended"), std::string::npos);
  const Values saved = savedValues(disk.dataDir());
  int lost = 0;
  for (const auto& [key, value] : earned)
    if (!saved.count(key) || saved.at(key) != value) ++lost;
  EXPECT_EQ(lost, 0);
  std::printf("full disk (%s): 6 runs while every save failed, space freed, SIGTERM: %d coins earned, %d saved at "
              "exit, %d values lost\n",
              disk.isTmpfs() ? "a 256 KiB tmpfs" : "a file size limit of one byte", earned.at(kMoney) - 1000,
              saved.count(kMoney) ? saved.at(kMoney) - 1000 : 0, lost);
}

// A copy of the game is playing; a second one started on its data directory says so and exits 2
// without touching the save, and so does a simulation that would write it back. A simulation that
// only reads runs alongside. The first copy's coins are all saved, and once it has ended the next
// copy starts.
TEST(DataDirHarness, ASecondCopyOnTheSameDataDirectoryIsRefused) {
  TempDirectory dir;
  const fs::path data = dir.path() / "data";
  const Values start = {{kMoney, 1000}};
  writeWholeFile(dir.path() / "two.txt", runsScript(2));
  writeSave(dir.path() / "alone", start);
  ASSERT_EQ(runToEnd(gameArgs(dir.path() / "alone", dir.path() / "two.txt"), dir.path()), 0);
  const int earned = savedValues(dir.path() / "alone").at(kMoney);

  writeSave(data, start);
  const fs::path marker = dir.path() / "first-played.png";
  writeWholeFile(dir.path() / "first.txt", runsScript(2) + "screenshot " + marker.string() + "\nwait 100000\n");
  GameProcess first(gameArgs(data, dir.path() / "first.txt"), dir.path(), dir.path() / "first-stderr.txt");
  ASSERT_TRUE(waitFor([&] { return fs::exists(marker); })) << readWholeFile(dir.path() / "first-stderr.txt");
  const std::string saveWhileFirstRuns = readWholeFile(data / "progress");

  writeWholeFile(dir.path() / "one.txt", runsScript(1));
  std::string err;
  EXPECT_EQ(runToEnd(gameArgs(data, dir.path() / "one.txt"), dir.path(), &err), 2);
  EXPECT_NE(err.find("already running with the data directory " + data.string()), std::string::npos) << err;
  EXPECT_EQ(runToEnd({"--simulate", "2", "--data-dir", data.string(), "--keep"}, dir.path(), &err), 2);
  EXPECT_NE(err.find("the game is running with the data directory"), std::string::npos) << err;
  EXPECT_EQ(runToEnd({"--simulate", "2", "--data-dir", data.string()}, dir.path(), &err), 0) << err;
  EXPECT_EQ(readWholeFile(data / "progress"), saveWhileFirstRuns) << "nothing but the first copy writes the save";

  first.signal(SIGTERM);
  first.wait();
  const int saved = savedValues(data).at(kMoney);
  EXPECT_EQ(saved, earned);
  writeWholeFile(dir.path() / "short.txt", "wait 0.5\n");
  EXPECT_EQ(runToEnd(gameArgs(data, dir.path() / "short.txt"), dir.path(), &err), 0) << err;
  std::printf("two copies: the second copy and a --keep simulation refused (exit 2) while the first played, a reading "
              "simulation ran alongside; the first's %d coins earned, %d saved\n",
              earned - 1000, saved - 1000);
}

// --log, --trace, --record and screenshots named like the save, its lock, its temporary or its
// unreadable files, through a link or by another name: each is refused with exit 2 before
// anything is opened, and the save keeps its 5,000 coins byte for byte.
TEST(DataDirHarness, OutputsNamedLikeTheSaveAreRefused) {
  TempDirectory dir;
  const fs::path data = dir.path() / "data";
  writeSave(data, {{kMoney, 5000}});
  const std::string save = readWholeFile(data / "progress");
  fs::create_symlink(data / "progress", dir.path() / "link-to-save");
  fs::create_hard_link(data / "progress", dir.path() / "hard-link");
  writeWholeFile(dir.path() / "short.txt", "wait 0.1\n");
  const std::vector<std::string> targets = {
      (data / "progress").string(),          (dir.path() / "data" / ".." / "data" / "progress").string(),
      (dir.path() / "link-to-save").string(), (dir.path() / "hard-link").string(),
      (data / "progress.lock").string(),     (data / "progress.tmp-AbC123").string(),
      (data / "progress.unreadable-1").string()};
  int refused = 0, tried = 0;
  for (const std::string& target : targets) {
    for (const char* option : {"--log", "--trace", "--record"}) {
      SCOPED_TRACE(std::string(option) + " " + target);
      std::vector<std::string> args = gameArgs(data, dir.path() / "short.txt");
      args.insert(args.end(), {option, target});
      InProcessResult run = runInProcess(args, dir.path());
      ++tried;
      if (run.code == 2 && run.err.find(option) != std::string::npos) ++refused;
      EXPECT_EQ(run.code, 2) << run.err;
      EXPECT_EQ(readWholeFile(data / "progress"), save);
    }
  }
  // A screenshot and the simulator's outputs as well.
  writeWholeFile(dir.path() / "shot.txt", "screenshot " + (data / "progress.x.png").string() + "\n");
  const std::vector<std::vector<std::string>> others = {
      gameArgs(data, dir.path() / "shot.txt"),
      {"--simulate", "1", "--data-dir", data.string(), "--csv", (data / "progress").string()},
      {"--simulate", "1", "--data-dir", data.string(), "--log", (dir.path() / "link-to-save").string()}};
  for (const auto& args : others) {
    InProcessResult run = runInProcess(args, dir.path());
    ++tried;
    if (run.code == 2) ++refused;
    EXPECT_EQ(run.code, 2) << run.err;
  }
  EXPECT_EQ(readWholeFile(data / "progress"), save);
  // Files of the same names elsewhere are fine.
  std::vector<std::string> args = gameArgs(data, dir.path() / "short.txt");
  args.insert(args.end(), {"--log", (dir.path() / "progress").string(), "--trace", (dir.path() / "progress.lock").string()});
  InProcessResult fine = runInProcess(args, dir.path());
  EXPECT_EQ(fine.code, 0) << fine.err;
  std::printf("outputs on the save: %d of %d refused with exit 2, the save's 5000 coins intact\n", refused, tried);
}

// A save that is a link, a FIFO or a link to a device: the one log line about it is true, the run's
// coins are saved, and a save linked to a regular file elsewhere stays a link with its target
// holding the new values.
TEST(DataDirHarness, ASaveThatIsALinkOrAFifoIsHandledAsTheLogSays) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& data, const fs::path& elsewhere);
    const char* logged;
    bool throughLink;  // saved into the link's target; otherwise `progress` becomes a regular file
  } cases[] = {
      {"a link to a save elsewhere",
       [](const fs::path& data, const fs::path& elsewhere) {
         writeSave(elsewhere, {{kMoney, 300}});
         fs::create_symlink(elsewhere / "progress", data / "progress");
       },
       "saves the progress there", true},
      {"a relative link",
       [](const fs::path& data, const fs::path& elsewhere) {
         writeSave(elsewhere, {{kMoney, 300}});
         fs::create_symlink("../elsewhere/progress", data / "progress");
       },
       "saves the progress there", true},
      {"a FIFO", [](const fs::path& data, const fs::path&) { ::mkfifo((data / "progress").c_str(), 0644); },
       "is a FIFO, not a regular file; nothing is read from it and the first save puts a regular file in its place",
       false},
      {"a link to /dev/null", [](const fs::path& data, const fs::path&) { fs::create_symlink("/dev/null", data / "progress"); },
       "is a link to a device; nothing is read through it and the first save puts a regular file in its place", false},
      {"a dangling link",
       [](const fs::path& data, const fs::path&) { fs::create_symlink("/nonexistent/progress", data / "progress"); },
       "is a link to nothing", false},
  };
  int handled = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const fs::path data = dir.path() / "data", elsewhere = dir.path() / "elsewhere";
    fs::create_directories(data);
    c.make(data, elsewhere);
    writeWholeFile(dir.path() / "one.txt", runsScript(1));
    std::vector<std::string> args = gameArgs(data, dir.path() / "one.txt");
    args.insert(args.end(), {"--log", (dir.path() / "log.txt").string()});
    InProcessResult run = runInProcess(args, dir.path());
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string log = readWholeFile(dir.path() / "log.txt");
    EXPECT_EQ(countOf(log, c.logged), 1) << log;
    const int start = c.throughLink ? 300 : 0;
    if (c.throughLink) {
      EXPECT_TRUE(fs::is_symlink(data / "progress"));
      EXPECT_GT(savedValues(elsewhere).at(kMoney), start);
    } else {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "progress")));
      EXPECT_GT(savedValues(data).at(kMoney), 0);
    }
    ++handled;
  }
  std::printf("odd saves: %d saves that are links, FIFOs or devices played a run, saved it and logged it truly\n",
              handled);
}

// A data directory on a read-only file system: the game starts from the save, plays, says once
// that progress is not saved, and leaves the save as it was.
TEST(DataDirHarness, AReadOnlyDataDirectoryPlaysWithoutSaving) {
  TempDirectory dir;
  const fs::path mountPoint = dir.path() / "ro";
  fs::create_directories(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  writeSave(mountPoint / "data", {{kMoney, 700}});
  const std::string save = readWholeFile(mountPoint / "data" / "progress");
  ASSERT_EQ(::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  writeWholeFile(dir.path() / "one.txt", runsScript(1));
  std::vector<std::string> args = gameArgs(mountPoint / "data", dir.path() / "one.txt");
  args.insert(args.end(), {"--log", (dir.path() / "log.txt").string()});
  InProcessResult run = runInProcess(args, dir.path());
  const std::string after = readWholeFile(mountPoint / "data" / "progress");
  ::umount2(mountPoint.c_str(), MNT_DETACH);
  EXPECT_EQ(after, save);
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string log = readWholeFile(dir.path() / "log.txt");
  EXPECT_EQ(countOf(log, "progress will not be saved"), 1) << log;
  EXPECT_EQ(countOf(log, "could not save"), 0) << log;
  EXPECT_NE(log.find("Time is up"), std::string::npos) << "a run was played";
}

// Under a file size limit smaller than the save, the write fails and is reported; the game is not
// killed by SIGXFSZ and plays on to the end of its script, which fails (exit 1) because what it
// earned could not be saved.
TEST(DataDirHarness, AFileSizeLimitFailsTheSaveWithoutKillingTheGame) {
  TempDirectory dir;
  writeWholeFile(dir.path() / "one.txt", runsScript(1));
  std::string command = "(ulimit -f 1; exec '" + std::string(TARNWOLD_APP_PATH) + "'";
  for (const std::string& a : gameArgs(dir.path() / "data", dir.path() / "one.txt")) command += " '" + a + "'";
  command += ") 2>&1 >/dev/null | cat > '" + (dir.path() / "err.txt").string() + "'; exit ${PIPESTATUS[0]}\n";
  writeWholeFile(dir.path() / "limited.sh", command);
  const int status = std::system(("bash '" + (dir.path() / "limited.sh").string() + "'").c_str());
  const std::string err = readWholeFile(dir.path() / "err.txt");
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_NE(err.find("could not save"), std::string::npos) << err;
  EXPECT_NE(err.find("progress is not saved in"), std::string::npos) << err;
  EXPECT_NE(err.find("File too large"), std::string::npos) << err;
}
