#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

// The child: every key set to the same generation before each flush, for ever.
[[noreturn]] void saveForever(const std::string& dir) {
  eng::RecordingLog log;
  auto store = FileProgressStore::open(dir, log);
  for (int32_t generation = 1;; ++generation) {
    for (int i = 0; i < kKeys; ++i) store->setInteger(keyName(i), generation);
    store->flush();
  }
}

int killCount() {
  const char* value = std::getenv("TARNWOLD_LONG");
  return value && *value ? 2000 : 200;
}

}  // namespace

// Kills a saving process at random moments: the file left behind always holds one whole generation.
TEST(SaveCrashHarness, KilledMidSaveLeavesOneWholeGeneration) {
  TempDirectory dir;
  const std::string data = dir.path().string();
  eng::ScriptedRandom random(20261223);
  int kills = 0, generationsSeen = 0;
  int32_t lastGeneration = 0;
  for (int round = 0; round < killCount(); ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(data);
    // Up to 4 ms: long enough for several flushes, short enough to land inside one.
    timespec pause{0, static_cast<long>(random.next() % 4000) * 1000};
    nanosleep(&pause, nullptr);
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
    lastGeneration = generation;
    // Each round starts the child again from the saved file; no earlier save may be unreadable.
    ASSERT_FALSE(std::filesystem::exists(dir.path() / "progress.unreadable-1")) << "round " << round;
  }
  std::printf("save crash harness: %d kills, %d distinct generations found whole\n", kills, generationsSeen);
  EXPECT_GE(kills, 200);
}
