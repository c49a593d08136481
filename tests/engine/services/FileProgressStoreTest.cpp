/*
 * Drives the progress store through real files in temporary directories: what is flushed is read
 * back, a damaged save is kept aside while its readable values live on, and a failed save does not
 * lose the values in memory. Several tests write a file by hand, open a store on it and compare
 * values, directory contents and log lines; others open the directory again with a second store to
 * see what reached the disk. Two tables, one of file contents and one of causes of failure, feed
 * the loops that go through them.
 */
#include "engine/services/FileProgressStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/RecordingLog.h"
#include "TempDirectory.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using Values = FileProgressStore::Values;

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// Directory iteration has no set order, so the names are sorted before they are compared with a
// list.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FileProgressStoreTest : public ::testing::Test {
 protected:
  fs::path progressFile() const { return temp_.path() / "progress"; }
  // Each call builds a fresh store on the same directory, as a new launch of the game would. Lines
  // from all of them gather in log_, so a count covers the whole test so far.
  std::unique_ptr<FileProgressStore> open() { return FileProgressStore::open(temp_.path().string(), log_); }

  TempDirectory temp_;
  RecordingLog log_;
};

TEST_F(FileProgressStoreTest, FlushedValuesReadBackAfterReopening) {
  // The values include both ends of the 32-bit range, and some keys hold bytes that mean something
  // in the file's format. The key with a NUL is given its length, 13, because a plain literal
  // would end at the NUL and lose the last four bytes.
  const Values saved = {
      {"com.Ostrevik.Tarnwold.Money", 1234},
      {"com.Ostrevik.Tarnwold.AchievementLevelColectedReward19", 3},
      {"SS410.png", -7},
      {"SS010.png", 0},
      {"com.Ostrevik.Tarnwold.Gem", INT32_MAX},
      {"com.Ostrevik.Tarnwold.Highscore", INT32_MIN},
      // Keys the file cannot hold as they are still read back the same.
      {"with=equals", 1},
      {"with space", 2},
      {"#leading hash", 3},
      {"100%", 4},
      {std::string("new\nline\r\0nul", 13), 5},
      {"\xff\xfe bytes", 6},
  };
  {
    auto store = open();
    for (const auto& [key, value] : saved) store->setInteger(key, value);
    ASSERT_TRUE(store->flush()) << joinLines(log_.lines());
  }
  auto reopened = open();
  EXPECT_EQ(reopened->values(), saved);
  EXPECT_EQ(reopened->getInteger("com.Ostrevik.Tarnwold.Shard", 0), 0);
  EXPECT_EQ(reopened->getInteger("com.Ostrevik.Tarnwold.Shard", 42), 42);
  EXPECT_TRUE(log_.lines().empty()) << joinLines(log_.lines());

  // The game's own keys stand in the file as they are, sorted.
  const std::string text = readWholeFile(progressFile());
  EXPECT_NE(text.find("\nSS410.png=-7\n"), std::string::npos) << text;
  EXPECT_LT(text.find("SS010.png=0\n"), text.find("SS410.png=-7\n"));
  EXPECT_LT(text.find("com.Ostrevik.Tarnwold.Gem=2147483647\n"), text.find("com.Ostrevik.Tarnwold.Money=1234\n"));
  EXPECT_EQ(namesIn(temp_.path()), std::vector<std::string>{"progress"});
}

TEST_F(FileProgressStoreTest, CreatesMissingDataDirectoriesAndRefusesUnstorableKeys) {
  auto store = FileProgressStore::open((temp_.path() / "a" / "b").string(), log_);
  // An empty key and one a byte over the limit are refused and logged, while one of exactly
  // kMaxKeyBytes is stored. A refusal drops that key alone and does not make the flush fail.
  store->setInteger("", 1);
  store->setInteger(std::string(FileProgressStore::kMaxKeyBytes + 1, 'k'), 2);
  store->setInteger(std::string(FileProgressStore::kMaxKeyBytes, 'k'), 3);
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(log_.count("refused to store a key"), 2u) << joinLines(log_.lines());
  auto reopened = FileProgressStore::open((temp_.path() / "a" / "b").string(), log_);
  EXPECT_EQ(reopened->values(), (Values{{std::string(FileProgressStore::kMaxKeyBytes, 'k'), 3}}));
}

struct FileCase {
  const char* name;
  std::string text;
  Values readable;       // what the store starts with
  const char* problem;   // in the log line of an unreadable file; nullptr: the file is fine
};

// The key is 1,048,576 bytes, far over the 4096-byte line limit. The line is well formed
// otherwise, so its length alone makes it unreadable.
std::string megabyteLine() { return std::string(1 << 20, 'x') + "=5\n"; }

const std::vector<FileCase>& fileCases() {
  static const std::vector<FileCase> cases = {
      {"empty", "", {}, "the file is empty"},
      {"truncated mid-line", "a=1\nb=2\nc=", {{"a", 1}, {"b", 2}}, "line 3: the file ends in the middle"},
      {"truncated inside a key", "a=1\nb=2\ncom.Ostre", {{"a", 1}, {"b", 2}}, "line 3: the file ends in the middle"},
      {"binary garbage", "a=1\n\x89PNG\r\n\x1a\n\x01\x02garbage\xff\xfe=3\nz=9\n",
       {{"a", 1}, {"z", 9}}, "line 2: the line has no '='"},
      {"NUL bytes", std::string("a=1\nb=2\0\nc=3\n", 13), {{"a", 1}, {"c", 3}}, "line 2: the line holds a NUL byte"},
      {"values outside 32 bits", "a=2147483647\nb=2147483648\nc=-2147483649\nd=-2147483648\ne=99999999999999999999\n",
       {{"a", INT32_MAX}, {"d", INT32_MIN}}, "line 2: the value is outside the 32-bit range"},
      {"non-numbers", "a=1\nb=twelve\nc=1.5\nd=+3\ne=\nf=0x10\ng=-\n", {{"a", 1}},
       "line 2: the value is not a decimal integer"},
      {"a line of a megabyte", "a=1\n" + megabyteLine() + "b=2\n", {{"a", 1}, {"b", 2}},
       "line 2: the line is longer than 4096 bytes"},
      {"key with '='", "a=b=5\nc=1\n", {{"c", 1}}, "line 1: the value is not a decimal integer"},
      {"key with spaces", "my key=5\nMoney =6\nc=1\n", {{"c", 1}}, "line 1: the key holds a space"},
      {"key with a control byte", "a\x01=5\nc=1\n", {{"c", 1}}, "line 1: the key holds the byte 0x01"},
      {"broken escape in a key", "a%4=5\nb%=6\nc=1\n", {{"c", 1}}, "line 1: the key has a '%' without two hex"},
      {"no key", "=5\nc=1\n", {{"c", 1}}, "line 1: the line has no key"},
      // Read whole, but not as the game writes it: kept aside all the same, every value used.
      {"cut inside a number: no newline after the last line", "a=1\nc=12", {{"a", 1}, {"c", 12}},
       "line 2: the file ends in the middle of this line: it was cut short"},
      {"cut inside a comment", "a=1\n# the e", {{"a", 1}}, "line 2: the file ends in the middle"},
      {"lines ended by a carriage return alone", "# saved\ra=1\rb=-2\r", {{"a", 1}, {"b", -2}},
       "line 1: the line ends in a '\\r' alone"},
      {"duplicate keys: the largest value", "a=5\nb=2\na=3\n", {{"a", 5}, {"b", 2}},
       "line 3: the key a repeats the one of line 1"},
      // Tolerated: nothing is lost and nothing is moved aside.
      {"CRLF endings", "# saved\r\na=1\r\nb=-2\r\n\r\n", {{"a", 1}, {"b", -2}}, nullptr},
      {"trailing blanks, blank lines, leading zeros", "a=1  \n\n \t \nb=007\t\nc=-0\n", {{"a", 1}, {"b", 7}, {"c", 0}},
       nullptr},
      {"only a header", "# nothing yet\n", {}, nullptr},
      {"a save written before saves ended with \"# end\"",
       "# progress: one key=value a line, sorted by key; values are signed 32-bit decimal integers.\n"
       "# In keys, '%', '=', spaces and bytes outside printable ASCII are written as %XX.\n"
       "SS01.png=2\ncom.Ostrevik.Tarnwold.Money=40\n",
       {{"SS01.png", 2}, {"com.Ostrevik.Tarnwold.Money", 40}}, nullptr},
      {"escaped key", "with%3Dequals=1\n", {{"with=equals", 1}}, nullptr},
  };
  return cases;
}

TEST_F(FileProgressStoreTest, UnreadableFilesAreMovedAsideAndEveryReadableValueIsKept) {
  for (const FileCase& c : fileCases()) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    RecordingLog log;
    writeWholeFile(dir.path() / "progress", c.text);

    auto store = FileProgressStore::open(dir.path().string(), log);
    EXPECT_EQ(store->values(), c.readable);

    if (c.problem == nullptr) {
      EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"progress"});
      EXPECT_EQ(log.count("cannot be read whole"), 0u) << joinLines(log.lines());
      continue;
    }
    // One clear line naming the file and the first problem; the original kept byte for byte.
    ASSERT_EQ(log.lines().size(), 1u) << joinLines(log.lines());
    const std::string& line = log.lines()[0];
    // The space after the path makes sure the save itself is named, since progress.unreadable-1
    // begins with the same path.
    EXPECT_NE(line.find((dir.path() / "progress").string() + " "), std::string::npos) << line;
    EXPECT_NE(line.find(c.problem), std::string::npos) << line;
    EXPECT_NE(line.find("progress.unreadable-1"), std::string::npos) << line;
    // Opening alone has already written the new save; no flush was called.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"progress", "progress.unreadable-1"}));
    EXPECT_EQ(readWholeFile(dir.path() / "progress.unreadable-1"), c.text);

    // What could be read is already the new save: the next launch reads it without complaint.
    RecordingLog nextLog;
    EXPECT_EQ(FileProgressStore::open(dir.path().string(), nextLog)->values(), c.readable);
    EXPECT_TRUE(nextLog.lines().empty()) << joinLines(nextLog.lines());
  }
}

TEST_F(FileProgressStoreTest, AnEarlierUnreadableFileIsNeverOverwritten) {
  writeWholeFile(temp_.path() / "progress.unreadable-1", "the first bad save");
  writeWholeFile(progressFile(), "Money=");
  // "Money=" has no value, so the caller's default comes back. The name ending in 1 is taken,
  // which sends this file to 2 and the next one to 3.
  EXPECT_EQ(open()->getInteger("Money", -1), -1);
  writeWholeFile(progressFile(), "Gem=1\n\x01\x02\x03\n");
  EXPECT_EQ(open()->getInteger("Gem", -1), 1);

  EXPECT_EQ(readWholeFile(temp_.path() / "progress.unreadable-1"), "the first bad save");
  EXPECT_EQ(readWholeFile(temp_.path() / "progress.unreadable-2"), "Money=");
  EXPECT_EQ(readWholeFile(temp_.path() / "progress.unreadable-3"), "Gem=1\n\x01\x02\x03\n");
  EXPECT_EQ(log_.count("moved it aside to " + (temp_.path() / "progress.unreadable-3").string()), 1u)
      << joinLines(log_.lines());

  // A broken save with a second name of its own (a backup's hard link) is not one of the asides
  // already there: it gets one of its own.
  writeWholeFile(progressFile(), "Coins=2\n\x04\n");
  fs::create_hard_link(progressFile(), temp_.path() / "backup-of-progress");
  EXPECT_EQ(open()->getInteger("Coins", -1), 2);
  EXPECT_EQ(readWholeFile(temp_.path() / "progress.unreadable-4"), "Coins=2\n\x04\n");
  EXPECT_EQ(readWholeFile(temp_.path() / "progress.unreadable-1"), "the first bad save");
}

TEST_F(FileProgressStoreTest, TemporaryFilesOfAnInterruptedSaveAreRemovedOnOpening) {
  writeWholeFile(progressFile(), "a=1\n");
  // Its content is cut short and must have no part in the values: a stays 1, as the real save
  // says.
  writeWholeFile(temp_.path() / "progress.tmp-AbC123", "a=");
  EXPECT_EQ(open()->getInteger("a", 0), 1);
  EXPECT_EQ(namesIn(temp_.path()), std::vector<std::string>{"progress"});
  EXPECT_EQ(log_.count("removed 1 temporary file"), 1u) << joinLines(log_.lines());
}

// Ways a save can fail while the game runs, each with the way it goes away again.
struct FailureCase {
  const char* name;
  // Plain function pointers, so the lambdas in the table can capture nothing; what a cause must
  // hand to its mend goes through savedFileSizeLimit.
  void (*cause)(const fs::path& dataDir);
  void (*mend)(const fs::path& dataDir);
  bool oldFileSurvives;  // false where the cause itself took the old file's place
};

// Filled by the cause of the file size case and read by its mend, so the two must run as a pair
// and in that order. The limit belongs to the whole process, and leaving it low could make later
// tests fail as well.
rlimit savedFileSizeLimit;

const std::vector<FailureCase> kFailureCases = {
    {"progress replaced by a directory",
     [](const fs::path& dir) {
       fs::remove(dir / "progress");
       fs::create_directory(dir / "progress");
       writeWholeFile(dir / "progress" / "inside", "x");
     },
     [](const fs::path& dir) { fs::remove_all(dir / "progress"); }, false},
    {"data directory replaced by a regular file",
     [](const fs::path& dir) {
       fs::remove_all(dir);
       writeWholeFile(dir, "not a directory");
     },
     [](const fs::path& dir) { fs::remove(dir); }, false},
    {"disk full (file size limit)",
     [](const fs::path&) {
       // Beyond the limit a write fails with EFBIG instead of raising SIGXFSZ.
       signal(SIGXFSZ, SIG_IGN);
       getrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
       rlimit small = savedFileSizeLimit;
       // Lowering only the soft limit lets the process raise it again without special rights. 100
       // bytes are too few for the save the test makes: each counter line takes at least 33 bytes,
       // and twenty of them over 600.
       small.rlim_cur = 100;
       setrlimit(RLIMIT_FSIZE, &small);
     },
     [](const fs::path&) {
       setrlimit(RLIMIT_FSIZE, &savedFileSizeLimit);
       signal(SIGXFSZ, SIG_DFL);
     },
     true},
};

TEST_F(FileProgressStoreTest, AFailedSaveKeepsTheOldFileAndTheValuesAndTheNextSaveSucceeds) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.name);
    TempDirectory temp;
    RecordingLog log;
    const fs::path dataDir = temp.path() / "data";
    auto store = FileProgressStore::open(dataDir.string(), log);
    store->setInteger("com.Ostrevik.Tarnwold.Money", 10);
    ASSERT_TRUE(store->flush());
    const std::string oldSave = readWholeFile(dataDir / "progress");

    c.cause(dataDir);
    for (int i = 0; i < 20; ++i) store->setInteger("com.Ostrevik.Tarnwold.Counter" + std::to_string(i), i);
    store->setInteger("com.Ostrevik.Tarnwold.Money", 20);
    const bool firstFlush = store->flush();
    const bool secondFlush = store->flush();
    const bool oldFileIntact =
        fs::is_regular_file(dataDir / "progress") && readWholeFile(dataDir / "progress") == oldSave;
    const bool dataDirStands = fs::is_directory(dataDir);
    const std::vector<std::string> leftovers = dataDirStands ? namesIn(dataDir) : std::vector<std::string>{};
    // What depends on the failure is taken into locals before this call and checked after it, so
    // no check reports while the process still runs under the small file size limit.
    c.mend(dataDir);

    EXPECT_FALSE(firstFlush);
    EXPECT_FALSE(secondFlush);
    if (c.oldFileSurvives) {
      EXPECT_TRUE(oldFileIntact);
    }
    if (dataDirStands) {
      EXPECT_EQ(leftovers, std::vector<std::string>{"progress"});  // no temporary file left behind
    }
    // Two flushes failed but only one line says so; the repeat stays quiet until a save works
    // again, and the line logged then gives the number of failures.
    EXPECT_EQ(log.count("could not save to " + (dataDir / "progress").string()), 1u) << joinLines(log.lines());
    EXPECT_EQ(store->getInteger("com.Ostrevik.Tarnwold.Money", 0), 20);

    // No value was set since the failures, so the store must still know that it has something to
    // write.
    EXPECT_TRUE(store->flush()) << joinLines(log.lines());
    EXPECT_EQ(log.count("again after 2 failed save(s)"), 1u) << joinLines(log.lines());
    RecordingLog reopenLog;
    auto reopened = FileProgressStore::open(dataDir.string(), reopenLog);
    EXPECT_EQ(reopened->values(), store->values());
  }
}

TEST_F(FileProgressStoreTest, ADataDirectoryThatCannotBeCreatedIsLoggedAndRetriedAtEverySave) {
  writeWholeFile(temp_.path() / "file", "x");
  // A regular file stands where a parent directory is needed, so no directory can be made below
  // it. The store still opens and keeps values in memory, and removing the file is enough for the
  // next flush to create the path.
  const fs::path dataDir = temp_.path() / "file" / "data";
  auto store = FileProgressStore::open(dataDir.string(), log_);
  EXPECT_EQ(log_.count("cannot create the data directory " + dataDir.string()), 1u) << joinLines(log_.lines());
  store->setInteger("Gem", 3);
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(store->getInteger("Gem", 0), 3);

  fs::remove(temp_.path() / "file");
  EXPECT_TRUE(store->flush()) << joinLines(log_.lines());
  EXPECT_EQ(FileProgressStore::open(dataDir.string(), log_)->getInteger("Gem", 0), 3);
}

// A save larger than the store reads back (its unreadable original kept aside) is saved under the
// cap: the keys the game never asked for give way, the game's own stay, and the next launch reads
// the new save without complaint.
TEST_F(FileProgressStoreTest, ASaveNeverGrowsPastWhatTheStoreReadsBack) {
  std::string big;
  // Each line is 1000 bytes of key and 3 of "=1\n", 1003 in all, so the loop stops after 16,950
  // lines at 17,000,850 bytes, just past 16 MiB (16,777,216). The number comes before the padding,
  // so the keys stay distinct.
  for (int i = 0; big.size() < 17 * 1000 * 1000; ++i) {
    std::string key = "old.key." + std::to_string(i);
    key.resize(1000, 'k');
    big += key + "=1\n";
  }
  writeWholeFile(progressFile(), big);
  auto store = open();
  EXPECT_EQ(log_.count("is larger than 16 MiB"), 1u) << joinLines(log_.lines());
  EXPECT_EQ(readWholeFile(temp_.path() / "progress.unreadable-1").size(), big.size());
  EXPECT_LE(fs::file_size(progressFile()), FileProgressStore::kMaxFileBytes);
  EXPECT_EQ(log_.count("dropped "), 1u) << joinLines(log_.lines());

  // The game's own keys, sorted after every old one, are never the ones dropped.
  store->getInteger("zzz.Gem", 0);
  store->setInteger("zzz.Money", 5);
  store->setInteger("zzz.Gem", 6);
  ASSERT_TRUE(store->flush()) << joinLines(log_.lines());
  EXPECT_LE(fs::file_size(progressFile()), FileProgressStore::kMaxFileBytes);
  RecordingLog nextLog;
  auto reopened = FileProgressStore::open(temp_.path().string(), nextLog);
  EXPECT_TRUE(nextLog.lines().empty()) << joinLines(nextLog.lines());
  EXPECT_EQ(reopened->getInteger("zzz.Money", 0), 5);
  EXPECT_EQ(reopened->getInteger("zzz.Gem", 0), 6);
}

// With every usual name of an unreadable file taken, a broken save is still kept (under the next
// number), what it held is saved at once, and the saves after it try no names at all.
TEST_F(FileProgressStoreTest, ABrokenSaveIsKeptEvenWhenEveryUsualAsideNameIsTaken) {
  for (int n = 1; n <= 99999; ++n) {
    // Links to a few files: a file system allows only so many links to one.
    const fs::path old = temp_.path() / ("old-" + std::to_string(n / 50000));
    // n / 50000 is 0 up to 49,999 and 1 from 50,000 on, so two files carry about 50,000 links
    // each. Each file is written at n = 1 or n = 50,000, before its first link.
    if (n % 50000 == 0 || n == 1) writeWholeFile(old, "an old broken save");
    fs::create_hard_link(old, temp_.path() / ("progress.unreadable-" + std::to_string(n)));
  }
  writeWholeFile(progressFile(), "Money=5\n\x01\n");
  auto store = open();
  EXPECT_EQ(store->getInteger("Money", 0), 5);
  EXPECT_EQ(readWholeFile(temp_.path() / "progress.unreadable-100000"), "Money=5\n\x01\n");
  // The save written on opening must parse without a problem; otherwise the next opening would put
  // yet another file aside.
  EXPECT_FALSE(FileProgressStore::parse(readWholeFile(progressFile())).firstProblem);
  for (int i = 0; i < 60; ++i) {
    store->setInteger("Money", 6 + i);
    ASSERT_TRUE(store->flush()) << joinLines(log_.lines());
  }
  EXPECT_EQ(log_.count("moved it aside"), 1u) << joinLines(log_.lines());
  EXPECT_EQ(open()->getInteger("Money", 0), 65);
}

// No save, but broken ones kept from before: the game starts from zero and says where they are.
TEST_F(FileProgressStoreTest, NoSaveButEarlierUnreadableOnesIsSaid) {
  writeWholeFile(temp_.path() / "progress.unreadable-1", "x");
  // The gap at 2 shows that the files present are counted, two of them, rather than the highest
  // number being taken as the count. Their values stay out of the new store, even the Money=1
  // here.
  writeWholeFile(temp_.path() / "progress.unreadable-3", "Money=1");
  EXPECT_TRUE(open()->values().empty());
  ASSERT_EQ(log_.lines().size(), 1u) << joinLines(log_.lines());
  EXPECT_NE(log_.lines()[0].find("there is no " + progressFile().string() + ", but 2 unreadable earlier save(s)"),
            std::string::npos)
      << log_.lines()[0];
  EXPECT_NE(log_.lines()[0].find("progress.unreadable-3"), std::string::npos) << log_.lines()[0];
}

TEST(FileProgressStoreFormat, SerializedValuesParseBackWithoutProblems) {
  // The key %41 must be escaped to %2541, or it would read back as A. A leading # would make the
  // line a comment, and a bare = would end the key too early.
  const Values values = {{"a", 1}, {"=", -1}, {"%41", 2}, {"#", 3}, {"a#b", 4}, {" ", 5}, {std::string(1, '\0'), 6}};
  const std::string text = FileProgressStore::serialize(values);
  const auto parsed = FileProgressStore::parse(text);
  EXPECT_EQ(parsed.values, values) << text;
  // Google Test evaluates what is streamed only when the check fails, so firstProblem is
  // dereferenced only when it holds something.
  EXPECT_FALSE(parsed.firstProblem) << parsed.firstProblem->what;
  EXPECT_EQ(FileProgressStore::encodeKey("com.Ostrevik.Tarnwold.AchievementLevelColectedReward0"),
            "com.Ostrevik.Tarnwold.AchievementLevelColectedReward0");
  EXPECT_EQ(FileProgressStore::encodeKey("#a=b%"), "%23a%3Db%25");
}

}  // namespace
}  // namespace eng
