/*
 * Covers copying the saved progress to a backup and bringing it back: a good backup returns the
 * save byte for byte and puts the replaced one aside, a bad one changes nothing and gives the
 * reason. Each test works on a rig that owns a temporary directory, a log, the slot holding the
 * store, and the backup built over them. Checks read the files on disk as well as the slot, so
 * values have to be flushed before a file is compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/services/FileProgressBackup.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/ProgressStoreSlot.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/TempDirectory.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A data directory with a save, the slot the game reads it through, and its backups.
struct BackupRig {
  BackupRig() : slot(FileProgressStore::open(dir.path().string(), log)), backup(dir.path().string(), slot, log) {
    slot.setInteger("com.Ostrevik.Tarnwold.Money", 120);
    slot.setInteger("SS01.png", 2);
    slot.flush();
  }
  std::string save() const { return readWholeFile(dir.path() / "progress"); }
  fs::path backupFile() const { return backup.backupPath(); }
  // The outcome must be there as soon as startRestore returns; no frame or wait comes in between.
  ProgressBackup::Outcome restore() {
    backup.startRestore();
    auto outcome = backup.takeRestoreOutcome();
    EXPECT_TRUE(outcome.has_value());
    EXPECT_FALSE(backup.takeRestoreOutcome().has_value()) << "an outcome is given once";
    return outcome.value_or(ProgressBackup::Outcome{});
  }

  // Declaration order matters: slot and backup are built from dir and log, and members are
  // initialised in the order they are declared, whatever the initialiser list says.
  TempDirectory dir;
  RecordingLog log;
  ProgressStoreSlot slot;
  FileProgressBackup backup;
};

}  // namespace

TEST(FileProgressBackupTest, ABackupRestoredGivesBackTheSaveByteForByteAndKeepsTheOneItReplaced) {
  BackupRig rig;
  const std::string atBackup = rig.save();
  ProgressBackup::Outcome made = rig.backup.backUp();
  ASSERT_TRUE(made.done) << made.message;
  EXPECT_EQ(made.message, "Saved: backup/tarnwold-backup.txt");  // the whole path is in the log
  EXPECT_EQ(readWholeFile(rig.backupFile()), atBackup);
  EXPECT_EQ(rig.backupFile().parent_path(), rig.dir.path() / "backup");

  // Play on: a value changes, a new key appears (also one whose default is not 0).
  rig.slot.setInteger("com.Ostrevik.Tarnwold.Money", 7);
  rig.slot.setInteger("com.Ostrevik.Tarnwold.SoundEffects", 0);
  rig.slot.flush();
  const std::string replaced = rig.save();

  ProgressBackup::Outcome restored = rig.restore();
  ASSERT_TRUE(restored.done) << restored.message;
  EXPECT_EQ(rig.save(), atBackup);
  EXPECT_EQ(readWholeFile(rig.dir.path() / "backup" / "replaced-1.txt"), replaced);
  // The game reads the restored save at once: the new key is gone, not set to 0.
  EXPECT_EQ(rig.slot.getInteger("com.Ostrevik.Tarnwold.Money", 0), 120);
  // A default of -1 tells a missing key from a stored 0, which a default of 0 could not.
  EXPECT_EQ(rig.slot.getInteger("com.Ostrevik.Tarnwold.SoundEffects", -1), -1);
  // A second restore keeps the first aside file and takes the next name.
  ASSERT_TRUE(rig.restore().done);
  EXPECT_TRUE(fs::exists(rig.dir.path() / "backup" / "replaced-2.txt"));
  EXPECT_EQ(readWholeFile(rig.dir.path() / "backup" / "replaced-1.txt"), replaced);
}

TEST(FileProgressBackupTest, ADamagedOrMissingBackupIsRefusedWithTheReasonAndNothingIsReplaced) {
  struct Case {
    const char* name;
    const char* text;  // null: no backup file; "<dir>": a directory in its place; "<cut>": the real one cut
    const char* reason;
  };
  const Case cases[] = {
      {"a line that is no key=value", "# progress\ncom.Ostrevik.Tarnwold.Money=12\nMoney 12\n", "damaged at line 3"},
      {"a value that is no number", "com.Ostrevik.Tarnwold.Money=12x\n", "damaged at line 1"},
      {"an empty file", "", "damaged"},
      {"no backup at all", nullptr, "there is no backup"},
      {"a directory", "<dir>", "not a regular file"},
      {"the game's own backup cut inside its last value", "<cut>", "damaged at line"},
      {"a key given twice", "com.Ostrevik.Tarnwold.Money=12\ncom.Ostrevik.Tarnwold.Money=5000\n", "damaged at line 2"},
  };
  for (const Case& c : cases) {
    BackupRig rig;
    ASSERT_TRUE(rig.backup.backUp().done);
    const std::string whole = readWholeFile(rig.backupFile());
    fs::remove(rig.backupFile());
    // The cut keeps the seven characters of "Money=1", so 120 loses its last two digits. What
    // remains still reads as a number, and a restore that accepted it would turn 120 into 1.
    if (c.text && std::string(c.text) == "<cut>") writeWholeFile(rig.backupFile(), whole.substr(0, whole.find("Money=1") + 7));
    else if (c.text && std::string(c.text) == "<dir>") fs::create_directory(rig.backupFile());
    else if (c.text) writeWholeFile(rig.backupFile(), c.text);
    const std::string before = rig.save();

    ProgressBackup::Outcome outcome = rig.restore();
    EXPECT_FALSE(outcome.done) << c.name;
    // rfind with position 0 can match only at the very start, so this tests a prefix.
    EXPECT_EQ(outcome.message.rfind("Not restored: ", 0), 0u) << c.name << ": " << outcome.message;
    EXPECT_NE(outcome.message.find(c.reason), std::string::npos) << c.name << ": " << outcome.message;
    EXPECT_EQ(rig.save(), before) << c.name;
    EXPECT_FALSE(fs::exists(rig.dir.path() / "backup" / "replaced-1.txt")) << c.name;
    EXPECT_EQ(rig.slot.getInteger("com.Ostrevik.Tarnwold.Money", 0), 120) << c.name;
    ASSERT_FALSE(rig.log.lines().empty());
    EXPECT_EQ(rig.log.lines().back().rfind("Restore: refused, the progress is unchanged: ", 0), 0u) << rig.log.lines().back();
  }
}
