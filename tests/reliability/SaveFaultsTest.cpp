#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/FileProgressStore.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/TempDirectory.h"
#include "reliability/GameProcess.h"

// Harnesses of what the disk and the system do to a game that is playing: system calls that fail
// (injected with strace), a lock file or a data directory that goes away, saves cut short or
// changed by other tools, outputs that reach the save's files another way, outputs that cannot
// be written or would block, and the signals a session ends with. Each runs the real program, and
// each prints what was lost.

using namespace reliability;

namespace {

const std::string kGem = "com.Ostrevik.Tarnwold.Gem";
const std::string kShard = "com.Ostrevik.Tarnwold.Shard";

// A save worth losing: a rich balance, gems, thirteen upgrade levels, shards.
Values richSave() {
  Values save = {{kMoney, 100000}, {kGem, 500}, {kShard, 9}, {"com.Ostrevik.Tarnwold.SelectedHero", 1},
                 {"com.Ostrevik.Tarnwold.Highscore", 40}, {"com.Ostrevik.Tarnwold.LevelsCompleted", 40}};
  for (int item = 1; item <= 10; ++item) save["SS0" + std::to_string(item) + ".png"] = 1;
  for (int item = 1; item <= 3; ++item) save["SS1" + std::to_string(item) + ".png"] = 1;
  return save;
}

// What a save lost of what it held: for every key, how much less it holds now.
struct Losses {
  long coins = 0, gems = 0, upgradeLevels = 0, shards = 0;
  long total() const { return coins + gems + upgradeLevels + shards; }
};

Losses lossesOf(const Values& before, const Values& after) {
  Losses lost;
  for (const auto& [key, value] : before) {
    const auto found = after.find(key);
    const long now = found == after.end() ? 0 : found->second;
    const long less = value > now ? value - now : 0;
    if (key == kMoney) lost.coins += less;
    else if (key == kGem) lost.gems += less;
    else if (key == kShard) lost.shards += less;
    else if (key.rfind("SS", 0) == 0) lost.upgradeLevels += less;
  }
  return lost;
}

int moneyIn(const fs::path& data) {
  const Values values = savedValues(data);
  const auto found = values.find(kMoney);
  return found == values.end() ? 0 : found->second;
}

// The coins `script` earns from the save in `from` (or from nothing), played in a copy.
int coinsEarned(const fs::path& scratch, const fs::path* from, const std::string& script) {
  fs::remove_all(scratch);
  fs::create_directories(scratch / "data");
  if (from && fs::is_regular_file(*from / "progress")) fs::copy_file(*from / "progress", scratch / "data" / "progress");
  const int start = moneyIn(scratch / "data");
  writeWholeFile(scratch / "script.txt", script);
  runToEnd(gameArgs(scratch / "data", scratch / "script.txt"), scratch);
  return moneyIn(scratch / "data") - start;
}

std::vector<std::string> straceInjecting(const fs::path& path, const std::string& call, const std::string& inject) {
  return {"strace", "-f", "-qq", "-o", "/dev/null", "-P", path.string(), "-e", "trace=" + call, "-e",
          "inject=" + call + ":" + inject};
}

bool isRoot() { return ::geteuid() == 0; }

}  // namespace

// One run played while the first open or read of the save at launch fails (an I/O error, a full
// disk or quota, a permission refused, an interrupted call), or while every one of them fails, or
// while the save belongs to another user and cannot be read: nothing the save held is lost. A save
// that never reads is never written over and the session fails with a line saying what it did not
// save; one that reads later gets what was earned meanwhile added to it.
TEST(SaveFaultHarness, ReadErrorsAtLaunchNeverCostTheSave) {
  if (!haveProgram("strace")) GTEST_SKIP() << "strace is not installed (scripts/debian-packages.txt has it)";
  struct Case {
    const char* name;
    std::string call;    // the system call failed, "" for none
    std::string inject;  // strace's inject= of it
    bool neverReads;     // the save stays unreadable for the whole session
    bool asNobody;       // the game runs as a user that cannot read the save
  };
  std::vector<Case> cases;
  for (const char* error : {"EIO", "ENOSPC", "EDQUOT", "EACCES", "EINTR"})
    cases.push_back({"the first open fails", "openat", std::string("error=") + error + ":when=1", false, false});
  for (const char* error : {"EIO", "ENOSPC", "EDQUOT", "EACCES"})
    cases.push_back({"the first read fails", "read", std::string("error=") + error + ":when=1", false, false});
  cases.push_back({"the first five opens fail: the save reads only after the launch", "openat", "error=EIO:when=1..5",
                   false, false});
  cases.push_back({"every open fails", "openat", "error=EIO", true, false});
  cases.push_back({"every read fails", "read", "error=EIO", true, false});
  if (isRoot()) cases.push_back({"the save belongs to another user (mode 600)", "", "", true, true});

  TempDirectory dir;
  ::chmod(dir.path().c_str(), 0755);
  writeWholeFile(dir.path() / "one.txt", runsScript(1));
  const Values rich = richSave();
  Losses lostInAll;
  int writtenOverUnread = 0, neverRead = 0, failedSessionsSaid = 0, mergedLater = 0, mergeable = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.inject);
    const fs::path home = dir.path() / "home", data = home / "data";
    fs::remove_all(home);
    writeSave(data, rich);
    const std::string original = readWholeFile(data / "progress");
    Launch launch;
    if (!c.call.empty()) launch.runner = straceInjecting(data / "progress", c.call, c.inject);
    if (c.asNobody) {
      launch.asNobody = true;
      ::chmod(home.c_str(), 0755);
      ::chown(data.c_str(), 65534, 65534);
      ::chmod((data / "progress").c_str(), 0600);
    }
    std::string err;
    const int code = runToEnd(gameArgs(data, dir.path() / "one.txt"), home, &err, launch);
    const Losses lost = lossesOf(rich, savedValues(data));
    lostInAll.coins += lost.coins;
    lostInAll.gems += lost.gems;
    lostInAll.upgradeLevels += lost.upgradeLevels;
    lostInAll.shards += lost.shards;
    EXPECT_EQ(lost.total(), 0) << "coins " << lost.coins << ", gems " << lost.gems << ", upgrade levels "
                               << lost.upgradeLevels << ", shards " << lost.shards << "\n" << err;
    if (c.neverReads) {
      ++neverRead;
      const bool untouched = readWholeFile(data / "progress") == original;
      if (!untouched) ++writtenOverUnread;
      EXPECT_TRUE(untouched) << "a save that was never read was written over";
      EXPECT_EQ(code, 1) << err;
      const bool said = err.find("progress is not saved in") != std::string::npos;
      if (said && code == 1) ++failedSessionsSaid;
      EXPECT_TRUE(said) << err;
    } else {
      ++mergeable;
      EXPECT_EQ(code, 0) << err;
      if (moneyIn(data) > rich.at(kMoney)) ++mergedLater;
      EXPECT_GT(moneyIn(data), rich.at(kMoney)) << "the run's coins were added to the save\n" << err;
    }
    // Nothing unread is left aside as if it were broken.
    EXPECT_FALSE(fs::exists(data / "progress.unreadable-1"));
  }
  std::printf("read errors at launch: %zu cases; lost: %ld coins, %ld gems, %ld upgrade levels, %ld shards; "
              "%d of %d saves never read were written over; %d of %d such sessions failed saying what was not saved; "
              "%d of %d saves read at launch or later hold the run's coins too\n",
              cases.size(), lostInAll.coins, lostInAll.gems, lostInAll.upgradeLevels, lostInAll.shards,
              writtenOverUnread, neverRead, failedSessionsSaid, neverRead, mergedLater, mergeable);
}

// A copy of the game plays two runs on a small disk that is full, so that what they earned waits
// in memory. Then something changes under it (its lock file deleted or replaced, its data
// directory deleted, a second data directory linked to its save, the data directory swapped for a
// link to another save), a second copy is started and plays a run, and the first is stopped: the
// final save holds what both copies earned and what the saves held.
TEST(SaveFaultHarness, TheLockHoldsWhateverHappensToItsFiles) {
  struct Case {
    const char* name;
    // Changes what is under the running first copy; returns the data directory of the second.
    fs::path (*disturb)(const fs::path& root);
    bool secondCopy;
    int otherSave;  // coins in another save found where the first copy saves at the end
  };
  const Case cases[] = {
      {"the lock file deleted",
       [](const fs::path& root) {
         fs::remove(root / "disk" / "data" / "progress.lock");
         return root / "disk" / "data";
       },
       true, 0},
      {"the lock file replaced",
       [](const fs::path& root) {
         fs::remove(root / "disk" / "data" / "progress.lock");
         writeWholeFile(root / "disk" / "data" / "progress.lock", "");
         return root / "disk" / "data";
       },
       true, 0},
      {"the data directory deleted",
       [](const fs::path& root) {
         fs::remove_all(root / "disk" / "data");
         return root / "disk" / "data";
       },
       true, 0},
      {"a second data directory linking the same save",
       [](const fs::path& root) {
         fs::create_directories(root / "second");
         fs::create_symlink(root / "disk" / "data" / "progress", root / "second" / "progress");
         return root / "second";
       },
       true, 0},
      {"the data directory swapped for a link to another save",
       [](const fs::path& root) {
         fs::rename(root / "disk" / "data", root / "disk" / "data-before");
         writeSave(root / "other", {{kMoney, 777}});
         fs::create_symlink(root / "other", root / "disk" / "data");
         return fs::path();
       },
       false, 777},
  };
  int casesRun = 0;
  long coinsLost = 0, secondCopiesRefused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const fs::path root = dir.path();
    FillableDisk disk(root / "disk");
    if (!disk.isTmpfs()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    const fs::path data = disk.dataDir();
    writeSave(data, {{kMoney, 1000}});
    const int earnedByFirst = coinsEarned(root / "ref", &data, runsScript(2));
    ASSERT_GT(earnedByFirst, 0);

    disk.fill();
    const fs::path marker = root / "first-played.png";
    writeWholeFile(root / "first.txt", runsScript(2) + "screenshot " + marker.string() + "\nwait 100000\n");
    GameProcess first(gameArgs(data, root / "first.txt"), root, root / "first-stderr.txt");
    ASSERT_TRUE(waitFor([&] { return fs::exists(marker); })) << readWholeFile(root / "first-stderr.txt");
    disk.free(first);
    ASSERT_EQ(moneyIn(data), 1000) << "the first copy's saves were meant to fail";

    const fs::path secondData = c.disturb(root);
    int earnedBySecond = 0;
    if (c.secondCopy) {
      const fs::path seen = fs::exists(secondData / "progress") ? secondData : fs::path();
      const int earnable = coinsEarned(root / "ref2", seen.empty() ? nullptr : &seen, runsScript(1));
      writeWholeFile(root / "second.txt", runsScript(1));
      std::string err;
      const int code = runToEnd(gameArgs(secondData, root / "second.txt"), root / "ref2", &err);
      if (code == 0) earnedBySecond = earnable;
      else ++secondCopiesRefused;
    }
    first.signal(SIGTERM);
    first.wait();
    // Where the first copy's save is now, and what it must hold.
    const fs::path finalDir = c.otherSave ? root / "other" : c.secondCopy ? secondData : data;
    const long expected = long(c.otherSave) + 1000 + earnedByFirst + earnedBySecond;
    const long lost = std::max(0L, expected - moneyIn(finalDir));
    coinsLost += lost;
    EXPECT_EQ(lost, 0) << "expected " << expected << " coins in " << finalDir << ", found " << moneyIn(finalDir) << "\n"
                       << readWholeFile(root / "first-stderr.txt");
    ++casesRun;
  }
  std::printf("lock: %d cases of files changed under a running copy; %ld second copies refused; %ld coins lost\n",
              casesRun, secondCopiesRefused, coinsLost);
}

// A real save cut at every byte (a copy stopped short, a disk that lost the end): each cut is kept
// aside byte for byte before anything is written, every whole line's value is used, and the log
// says it. The same for a save whose lines end in '\r' alone and one with a key given twice.
TEST(SaveFaultHarness, CutAndDamagedSavesAreKeptAsideWithEveryReadableValueUsed) {
  TempDirectory dir;
  writeWholeFile(dir.path() / "one.txt", runsScript(1));
  writeSave(dir.path() / "real", {{kMoney, 100000}, {kGem, 500}});
  ASSERT_EQ(runToEnd(gameArgs(dir.path() / "real", dir.path() / "one.txt"), dir.path()), 0);
  const std::string real = readWholeFile(dir.path() / "real" / "progress");
  const Values whole = eng::FileProgressStore::parse(real).values;
  ASSERT_GT(whole.size(), 20u);

  const fs::path data = dir.path() / "data";
  // Opens the store on `text`; whether the original was kept aside whole, and the values it lost.
  auto openOn = [&](const std::string& text, const Values& readable, size_t& valuesLost) {
    fs::remove_all(data);
    fs::create_directories(data);
    writeWholeFile(data / "progress", text);
    eng::RecordingLog log;
    auto store = eng::FileProgressStore::open(data.string(), log);
    for (const auto& [key, value] : readable) {
      if (store->getInteger(key, value == -1 ? -2 : -1) != value) ++valuesLost;
    }
    return fs::exists(data / "progress.unreadable-1") && readWholeFile(data / "progress.unreadable-1") == text;
  };

  int cuts = 0, keptAside = 0;
  size_t valuesLost = 0;
  for (size_t length = 1; length < real.size(); ++length) {
    const std::string cut = real.substr(0, length);
    // The lines the cut left whole.
    const size_t lastNewline = cut.rfind('\n');
    const Values readable =
        lastNewline == std::string::npos ? Values{} : eng::FileProgressStore::parse(cut.substr(0, lastNewline + 1)).values;
    ++cuts;
    if (openOn(cut, readable, valuesLost)) ++keptAside;
  }
  EXPECT_EQ(keptAside, cuts) << "cuts accepted as whole saves";
  EXPECT_EQ(valuesLost, 0u) << "values of whole lines not used";

  struct Damaged {
    const char* name;
    std::string text;
    Values readable;
  };
  std::string crOnly = real;
  for (char& c : crOnly)
    if (c == '\n') c = '\r';
  Values larger = whole;
  const std::string repeated = real + kMoney + "=5\n";
  const Damaged damaged[] = {
      {"lines ended by '\\r' alone", crOnly, whole},
      {"the coins given twice, the smaller last", repeated, larger},
  };
  int damagedKept = 0;
  size_t damagedValuesLost = 0;
  for (const Damaged& d : damaged) {
    SCOPED_TRACE(d.name);
    size_t lost = 0;
    const bool kept = openOn(d.text, d.readable, lost);
    EXPECT_TRUE(kept) << "the damaged original is kept aside byte for byte";
    EXPECT_EQ(lost, 0u);
    damagedKept += kept;
    damagedValuesLost += lost;
  }
  std::printf("damaged saves: %d cuts of a %zu-byte save, %d kept aside byte for byte, %zu whole-line values lost; "
              "%d of 2 saves with '\\r' line ends or a repeated key kept aside, %zu of their values lost\n",
              cuts, real.size(), keptAside, valuesLost, damagedKept, damagedValuesLost);
}

// --log, --trace, --record, a screenshot and the simulator's --csv and --log pointed at the save's
// unreadable original and its lock through hard links, and into the data directory through a bind
// mount: all refused, the kept original intact byte for byte.
TEST(SaveFaultHarness, OutputsReachingTheSavesFilesAnotherWayAreRefused) {
  TempDirectory dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  const std::string broken = "this is no save\n";
  writeWholeFile(data / "progress", broken);
  writeWholeFile(dir.path() / "short.txt", "wait 0.1\n");
  runToEnd(gameArgs(data, dir.path() / "short.txt"), dir.path());
  ASSERT_EQ(readWholeFile(data / "progress.unreadable-1"), broken);
  ASSERT_TRUE(fs::exists(data / "progress.lock"));

  fs::create_hard_link(data / "progress.unreadable-1", dir.path() / "aside-link");
  fs::create_hard_link(data / "progress.lock", dir.path() / "lock-link");
  std::vector<fs::path> targets = {dir.path() / "aside-link", dir.path() / "lock-link"};
  const fs::path bound = dir.path() / "bound";
  fs::create_directories(bound);
  const bool mounted = isRoot() && ::mount(data.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) == 0;
  if (mounted) {
    for (const char* name : {"progress.unreadable-1", "progress.lock", "progress.unreadable-9", "progress"})
      targets.push_back(bound / name);
  }

  int tried = 0, refused = 0, overwritten = 0;
  for (const fs::path& target : targets) {
    const std::vector<std::vector<std::string>> ways = {
        [&] { auto a = gameArgs(data, dir.path() / "short.txt"); a.insert(a.end(), {"--log", target.string()}); return a; }(),
        [&] { auto a = gameArgs(data, dir.path() / "short.txt"); a.insert(a.end(), {"--trace", target.string()}); return a; }(),
        [&] { auto a = gameArgs(data, dir.path() / "short.txt"); a.insert(a.end(), {"--record", target.string()}); return a; }(),
        [&] {
          writeWholeFile(dir.path() / "shot.txt", "screenshot " + target.string() + "\n");
          return gameArgs(data, dir.path() / "shot.txt");
        }(),
        {"--simulate", "1", "--data-dir", data.string(), "--csv", target.string()},
        {"--simulate", "1", "--data-dir", data.string(), "--log", target.string()},
    };
    for (const auto& args : ways) {
      SCOPED_TRACE(target.string() + " via " + args[args.size() - 2]);
      std::string err;
      const int code = runToEnd(args, dir.path(), &err);
      ++tried;
      if (code == 2) ++refused;
      EXPECT_EQ(code, 2) << err;
      if (readWholeFile(data / "progress.unreadable-1") != broken) {
        ++overwritten;
        writeWholeFile(data / "progress.unreadable-1", broken);  // for the next way, through the same file
      }
      fs::remove(data / "progress.unreadable-9");
    }
  }
  if (mounted) ::umount2(bound.c_str(), MNT_DETACH);
  EXPECT_EQ(overwritten, 0);
  std::printf("outputs on the save's files by hard link%s: %d of %d refused, the kept original overwritten %d times\n",
              mounted ? " and bind mount" : " (no bind mount: not root)", refused, tried, overwritten);
}

// A session that could not save what it earned, and outputs that could not be written, fail the
// run with a line naming what was lost, instead of exiting 0.
TEST(SaveFaultHarness, LostSessionsAndUnwritableOutputsFailTheRun) {
  TempDirectory dir;
  writeWholeFile(dir.path() / "one.txt", runsScript(1));
  const int earned = coinsEarned(dir.path() / "ref", nullptr, runsScript(1));
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool saveInTheWay;  // `progress` is a directory for the whole session: no save lands
    bool simulation;
    const char* said;
  };
  const std::string full = "/dev/full";
  const Case cases[] = {
      {"every save fails, the one at exit too", {}, true, false, "progress is not saved in"},
      {"--log on a full device", {"--log", full}, false, false, "cannot write the log"},
      {"--trace on a full device", {"--trace", full}, false, false, "cannot write the trace"},
      {"--record on a full device", {"--record", full}, false, false, "cannot write the recording"},
      {"the simulator's --log on a full device", {"--log", full}, false, true, "cannot write the log"},
  };
  int failedTruly = 0, coinsLostWithSuccess = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir.path() / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    if (c.saveInTheWay) fs::create_directories(data / "progress" / "inside");
    std::vector<std::string> args = c.simulation ? std::vector<std::string>{"--simulate", "1", "--data-dir", data.string()}
                                                 : gameArgs(data, dir.path() / "one.txt");
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string err;
    const int code = runToEnd(args, dir.path(), &err);
    EXPECT_EQ(code, 1) << err;
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    if (code == 1 && err.find(c.said) != std::string::npos) ++failedTruly;
    if (c.saveInTheWay && code == 0) coinsLostWithSuccess += earned;
  }
  std::printf("failed sessions: %d of %zu ended with exit 1 and a line saying what failed; %d coins lost by sessions "
              "that exited 0\n",
              failedTruly, sizeof cases / sizeof cases[0], coinsLostWithSuccess);
}

// A FIFO named as an output, with nothing reading it: the program does not wait for a reader (which
// would hold the save's lock for ever) but says so and ends.
TEST(SaveFaultHarness, AFifoAsAnOutputIsRefusedWithoutWaiting) {
  TempDirectory dir;
  const fs::path data = dir.path() / "data", fifo = dir.path() / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  writeWholeFile(dir.path() / "short.txt", "wait 0.1\n");
  writeWholeFile(dir.path() / "shot.txt", "screenshot " + fifo.string() + "\n");
  const std::vector<std::pair<const char*, std::vector<std::string>>> ways = {
      {"--log", [&] { auto a = gameArgs(data, dir.path() / "short.txt"); a.insert(a.end(), {"--log", fifo.string()}); return a; }()},
      {"--trace", [&] { auto a = gameArgs(data, dir.path() / "short.txt"); a.insert(a.end(), {"--trace", fifo.string()}); return a; }()},
      {"--record", [&] { auto a = gameArgs(data, dir.path() / "short.txt"); a.insert(a.end(), {"--record", fifo.string()}); return a; }()},
      {"screenshot", gameArgs(data, dir.path() / "shot.txt")},
      {"--csv", {"--simulate", "1", "--data-dir", data.string(), "--csv", fifo.string()}},
      {"the simulator's --log", {"--simulate", "1", "--data-dir", data.string(), "--log", fifo.string()}},
  };
  int ended = 0;
  for (const auto& [name, args] : ways) {
    SCOPED_TRACE(name);
    GameProcess game(args, dir.path(), dir.path() / "stderr.txt");
    // Far longer than a launch takes on a loaded machine; a program waiting for a reader never ends.
    const int code = game.waitAtMost(60);
    const std::string err = readWholeFile(dir.path() / "stderr.txt");
    EXPECT_NE(code, -1) << "still waiting for a reader after 60 s";
    EXPECT_TRUE(code == 1 || code == 2) << code << ": " << err;
    EXPECT_NE(err.find(fifo.string()), std::string::npos) << err;
    if (code != -1) ++ended;
  }
  std::printf("FIFO outputs: %d of %zu ended at once with an error, %zu waited for a reader until killed\n", ended,
              ways.size(), ways.size() - ended);
}

// Every signal that ends a session and can be caught, sent while what a run earned waits in memory
// after failed saves: the last save runs, the coins are in the save, and the exit code is 128 + the
// signal's number.
TEST(SaveFaultHarness, EverySignalThatEndsASessionMakesTheLastSave) {
  std::vector<std::pair<const char*, int>> signals = {
      {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},   {"SIGQUIT", SIGQUIT},     {"SIGTERM", SIGTERM},
      {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM}, {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},
      {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGXCPU", SIGXCPU}, {"SIGPOLL", SIGPOLL},
      {"SIGPWR", SIGPWR},   {"SIGSTKFLT", SIGSTKFLT}, {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX},
  };
  TempDirectory dir;
  const int earned = coinsEarned(dir.path() / "ref", nullptr, runsScript(1));
  ASSERT_GT(earned, 0);
  const fs::path marker = dir.path() / "played.png";
  writeWholeFile(dir.path() / "wait.txt", runsScript(1) + "screenshot " + marker.string() + "\nwait 100000\n");
  int kept = 0;
  long coinsLost = 0;
  std::string lostWith;
  for (const auto& [name, number] : signals) {
    SCOPED_TRACE(name);
    const fs::path data = dir.path() / "data";
    fs::remove_all(data);
    fs::remove(marker);
    // While `progress` is a directory every save fails; the run's coins wait in memory.
    fs::create_directories(data / "progress");
    GameProcess game(gameArgs(data, dir.path() / "wait.txt"), dir.path(), dir.path() / "stderr.txt");
    ASSERT_TRUE(waitFor([&] { return fs::exists(marker); })) << readWholeFile(dir.path() / "stderr.txt");
    fs::remove(data / "progress");
    game.signal(number);
    EXPECT_EQ(game.wait(), 128 + number);
    const int saved = moneyIn(data);
    EXPECT_EQ(saved, earned) << readWholeFile(dir.path() / "stderr.txt");
    if (saved == earned) {
      ++kept;
    } else {
      coinsLost += earned - saved;
      lostWith += std::string(lostWith.empty() ? "" : " ") + name;
    }
  }
  std::printf("signals: %d of %zu signals that end a session saved the run's %d coins; %ld coins lost%s%s\n", kept,
              signals.size(), earned, coinsLost, lostWith.empty() ? "" : " with ", lostWith.c_str());
}

// The directory cannot be synced after the save's rename (strace fails its fsync): the save holds
// everything, and the log says so, with no line claiming that the file was left as it was or that
// what was earned is not in it.
TEST(SaveFaultHarness, AFailedDirectorySyncAfterTheRenameIsReportedTruly) {
  if (!haveProgram("strace")) GTEST_SKIP() << "strace is not installed (scripts/debian-packages.txt has it)";
  TempDirectory dir;
  const int earned = coinsEarned(dir.path() / "ref", nullptr, runsScript(1));
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  writeWholeFile(dir.path() / "one.txt", runsScript(1));
  Launch launch;
  launch.runner = straceInjecting(data, "fsync", "error=EIO");
  std::string err;
  const int code = runToEnd(gameArgs(data, dir.path() / "one.txt"), dir.path(), &err, launch);
  const int falseAlarms = countOf(err, "left as it was") + countOf(err, "is not in " + (data / "progress").string());
  EXPECT_EQ(moneyIn(data), earned);
  EXPECT_EQ(falseAlarms, 0) << err;
  EXPECT_NE(err.find("the file holds the values"), std::string::npos) << err;
  EXPECT_EQ(code, 0) << err;
  std::printf("directory sync failing after the rename: the save holds %d of %d coins; %d false alarm line(s)\n",
              moneyIn(data), earned, falseAlarms);
}
