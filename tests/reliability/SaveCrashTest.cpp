#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/services/FileProgressStore.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/ScriptedRandom.h"
#include "engine/services/TempDirectory.h"

using eng::FileProgressStore;

namespace {

constexpr int kKeys = 24;

std::string keyName(int i) { return "com.Ostrevik.Tarnwold.Key" + std::to_string(i); }

// Generations of round r are r * kRoundGenerations + 1, + 2, ...: a save names the round that wrote it.
constexpr int32_t kRoundGenerations = 1'000'000;

// The child: every key set to the same generation before each flush, for ever.
[[noreturn]] void saveForever(const std::string& dir, int round) {
  eng::RecordingLog log;
  auto store = FileProgressStore::open(dir, log);
  for (int32_t generation = round * kRoundGenerations + 1;; ++generation) {
    for (int i = 0; i < kKeys; ++i) store->setInteger(keyName(i), generation);
    store->flush();
  }
}

// Waits (two minutes at most) until the save holds a generation of this round past its first: the
// child has saved again and again, however slowly a busy machine lets it run.
bool savedPastFirst(const std::filesystem::path& file, int round) {
  for (int waited = 0; waited < 120'000; ++waited) {
    FileProgressStore::ParseResult parsed = FileProgressStore::parse(readWholeFile(file));
    if (!parsed.firstProblem && !parsed.values.empty()) {
      const int32_t generation = parsed.values.begin()->second;
      if (generation / kRoundGenerations == round && generation % kRoundGenerations > 1) return true;
    }
    timespec pause{0, 1'000'000L};
    nanosleep(&pause, nullptr);
  }
  return false;
}

int killCount() {
  const char* value = std::getenv("TARNWOLD_LONG");
  return value && *value ? 2000 : 200;
}

}  // namespace

// Kills a saving process at random moments: the file left behind always holds one whole generation.
// Every tenth child is killed only once it has saved more than once: a store that writes nothing (or
// only ever its first save) fails there.
TEST(SaveCrashHarness, KilledMidSaveLeavesOneWholeGeneration) {
  TempDirectory dir;
  const std::string data = dir.path().string();
  eng::ScriptedRandom random(20261223);
  int kills = 0, generationsSeen = 0, longRounds = 0, longRoundsSaved = 0;
  int32_t lastGeneration = 0;
  for (int round = 0; round < killCount(); ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(data, round);
    // Up to 4 ms: long enough for several flushes, short enough to land inside one.
    const bool longRound = round % 10 == 9;
    if (longRound) {
      ++longRounds;
      savedPastFirst(dir.path() / "progress", round);
    } else {
      timespec pause{0, static_cast<long>(random.next() % 4000) * 1000};
      nanosleep(&pause, nullptr);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ++kills;

    auto text = readWholeFile(dir.path() / "progress");
    if (text.empty() && !std::filesystem::exists(dir.path() / "progress")) continue;  // killed before the first save
    FileProgressStore::ParseResult parsed = FileProgressStore::parse(text);
    ASSERT_FALSE(parsed.firstProblem) << "round " << round << ": " << parsed.firstProblem->what;
    ASSERT_EQ(parsed.values.size(), static_cast<size_t>(kKeys)) << "round " << round;
    int32_t generation = parsed.values.begin()->second;
    for (const auto& [key, value] : parsed.values) ASSERT_EQ(value, generation) << "round " << round << " key " << key;
    if (generation != lastGeneration) ++generationsSeen;
    // Past this round's first save: it has saved again and again while it ran.
    if (longRound && generation / kRoundGenerations == round && generation % kRoundGenerations > 1) ++longRoundsSaved;
    lastGeneration = generation;
    // Each round starts the child again from the saved file; no earlier save may be unreadable.
    ASSERT_FALSE(std::filesystem::exists(dir.path() / "progress.unreadable-1")) << "round " << round;
  }
  std::printf("save crash harness: %d kills, %d distinct generations found whole, %d of %d long rounds saved\n",
              kills, generationsSeen, longRoundsSaved, longRounds);
  EXPECT_GE(kills, 200);
  EXPECT_EQ(longRoundsSaved, longRounds) << "a child given 100 ms saved nothing new";
}

namespace {

// A save broken in its middle: the lines around the broken one are what recovery must keep.
std::string brokenSave() {
  std::string text = "# progress\n";
  for (int i = 0; i < kKeys; ++i) {
    text += keyName(i) + "=" + std::to_string(1000 + i) + "\n";
    if (i == kKeys / 2) text += "\x89PNG this line is broken\n";
  }
  return text;
}

// The child: opens the store once (the recovery) and ends; `ready` is written just before.
[[noreturn]] void recoverOnce(const std::string& dir, int ready) {
  const char byte = 'r';
  if (write(ready, &byte, 1) != 1) _exit(3);
  eng::RecordingLog log;
  auto store = FileProgressStore::open(dir, log);
  _exit(store->values().size() == static_cast<size_t>(kKeys) ? 0 : 4);
}

}  // namespace

// Kills the game while it moves a broken save aside and saves what it could read, at random
// moments: whatever moment it dies at, the next launch has every readable value, and the broken
// original is kept byte for byte exactly once.
TEST(SaveCrashHarness, KilledDuringRecoveryLosesNoReadableValue) {
  TempDirectory dir;
  const std::string data = dir.path().string();
  const std::string original = brokenSave();
  const FileProgressStore::Values expected = FileProgressStore::parse(original).values;
  ASSERT_EQ(expected.size(), static_cast<size_t>(kKeys));
  auto reset = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
    writeWholeFile(dir.path() / "progress", original);
  };
  auto runChild = [&](long delayMicros, bool& killed) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      close(ready[0]);
      recoverOnce(data, ready[1]);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (delayMicros >= 0) {
      timespec pause{0, delayMicros * 1000};
      nanosleep(&pause, nullptr);
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    killed = WIFSIGNALED(status);
    return started && (killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
  };

  // How long one recovery takes here, so that the kills fall inside it.
  long longest = 0;
  for (int i = 0; i < 5; ++i) {
    reset();
    timespec before{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    bool killed = false;
    ASSERT_TRUE(runChild(-1, killed));
    clock_gettime(CLOCK_MONOTONIC, &after);
    longest = std::max(longest, (after.tv_sec - before.tv_sec) * 1'000'000 + (after.tv_nsec - before.tv_nsec) / 1000);
  }

  eng::ScriptedRandom random(20261224);
  const int wanted = killCount();
  int kills = 0, rounds = 0, valuesLost = 0, leftUnrecovered = 0;
  while (kills < wanted && rounds < wanted * 20) {
    ++rounds;
    reset();
    bool killed = false;
    ASSERT_TRUE(runChild(static_cast<long>(random.next() % static_cast<uint32_t>(longest + 1)), killed));
    if (!killed) continue;
    ++kills;
    if (readWholeFile(dir.path() / "progress") == original) ++leftUnrecovered;

    // The next launch, not killed.
    eng::RecordingLog log;
    auto store = FileProgressStore::open(data, log);
    for (const auto& [key, value] : expected)
      if (store->getInteger(key, -1) != value) ++valuesLost;
    ASSERT_EQ(valuesLost, 0) << "round " << rounds;
    int keptOriginals = 0, asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("progress.unreadable-", 0) != 0) continue;
      ++asides;
      if (readWholeFile(entry.path()) == original) ++keptOriginals;
    }
    ASSERT_EQ(asides, 1) << "round " << rounds;
    ASSERT_EQ(keptOriginals, 1) << "round " << rounds;
    ASSERT_FALSE(FileProgressStore::parse(readWholeFile(dir.path() / "progress")).firstProblem) << "round " << rounds;
  }
  std::printf("recovery: %d kills during recovery (%d rounds, %d left the broken save in place), %d values lost\n",
              kills, rounds, leftUnrecovered, valuesLost);
  EXPECT_GE(kills, wanted);
}
