#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "engine/Services.h"
#include "engine/services/ProgressText.h"
#include "engine/services/ProgressValues.h"
#include "engine/services/SaveLock.h"

namespace eng {

// The save on disk: the text file `progress` in the data directory.
//
// Format: one `key=value` a line, ended by '\n'; the value is a decimal signed 32-bit integer
// (an optional '-' and digits, nothing else); a line starting with '#' is a comment; blank lines
// are ignored. A '\r' and spaces or tabs at the end of a line are tolerated. The store writes the
// keys sorted, after a header comment, and ends the file with the comment line "# end" (see
// ProgressText).
//
// Keys: any non-empty byte string of at most kMaxKeyBytes bytes can be stored and reads back the
// same. In the file a key byte is written as it is when it is printable ASCII other than '=' and
// '%' (and not a '#' at the start of the line); every other byte is written as %XX (two hex
// digits). The game's keys ("com.Ostrevik.Tarnwold.Money", "SS410.png") are therefore written
// unchanged. A key that is empty or too long is refused with a log line.
//
// A save that is opened or read whole but is damaged (a line that is not one of the above, a line
// longer than kMaxLineBytes, a file larger than kMaxFileBytes, an empty file, a file cut short at
// any byte, lines ended by a '\r' alone, a key given twice) is never written
// over: it is first kept as `progress.unreadable-N` (a hard link, or a copy where the file system
// has none; N one above the highest taken), then the values its readable lines held are saved as
// the new `progress` (of a key given twice, the largest). A crash at any moment of this leaves the
// original readable under one of its names, so the next launch reads the same values again. One log
// line names the file, its first problem and what was lost. With no `progress` but earlier
// unreadable files beside it, one log line says so.
//
// A save that cannot be opened or read (an I/O error, a permission refused: the disk, not the
// content) is tried again a few times; when it still fails the game plays on from memory, the log
// says once that progress cannot be saved now, and nothing is written over it. Every flush tries to
// read it again; once it reads, what the session changed is merged into what it holds (see
// ProgressValues) and saved.
//
// A `progress` that is a symbolic link to a regular file is read and saved through: the save is
// replaced in the link target's own directory. A link to anything else, a FIFO or a device there
// is not read, and the first save puts a regular file in its place (logged).
//
// flush writes a temporary file beside `progress`, syncs it, renames it over `progress` and syncs
// the directory: after a crash at any moment the file is the old save or the new one. A flush that
// fails logs why (once per kind of failure), keeps every value in memory, leaves the old save as it
// was and is tried again in full by the next flush. A directory that cannot be synced after the
// rename leaves the values in the file, only their surviving a power cut is not certain (logged). A
// save never grows past kMaxFileBytes, what the store reads back: keys the game has never asked for
// give way first (logged).
//
// Given the game's SaveLock, every flush first makes sure that the directory it writes into is the
// one locked. One deleted, replaced or swapped for a link meanwhile is locked anew when no other copy
// holds it, and the save found there is read and merged before anything is written; when another
// copy holds it, the flush fails and the values stay in memory.
class FileProgressStore : public ProgressStore {
 public:
  using Values = ProgressText::Values;

  static constexpr size_t kMaxKeyBytes = 1024;
  static constexpr size_t kMaxLineBytes = ProgressText::kMaxLineBytes;
  static constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

  // A line that could not be read; line 0 is the file as a whole.
  using Problem = ProgressText::Problem;
  using ParseResult = ProgressText::ParseResult;

  // Opens `<dataDir>/progress`, creating the directory (and its parents) when missing. Always
  // returns a store: when the directory or the file is unusable the store logs it and starts from
  // what it could read, and every flush tries again. A directory that cannot be written (a
  // read-only file system) is read from, and one log line says that progress will not be saved:
  // nothing there is written, moved or removed, and flush fails without trying. `log` must
  // outlive the store.
  static std::unique_ptr<FileProgressStore> open(const std::string& dataDir, DebugLog& log);

  // The file's text to values; never fails, reports instead.
  static ParseResult parse(std::string_view text);
  // Values to the file's text (header, then sorted lines); parse(serialize(v)).values == v.
  static std::string serialize(const Values& values);
  // A key as written in the file.
  static std::string encodeKey(std::string_view key);

  int32_t getInteger(const std::string& key, int32_t defaultValue) const override;
  void setInteger(const std::string& key, int32_t value) override;
  bool flush() override;

  // False while progress cannot be saved: a read-only directory, a save that cannot be read, a
  // failed last save, another copy holding the save.
  bool canSave() const override;

  // How keys merge into a save that turns out to hold other values than the session started from.
  void setMergeRules(ProgressValues::MergeRules rules) { mergeRules_ = std::move(rules); }
  // The game's lock on the save, checked before every write and kept as long as the store.
  void holdLock(std::unique_ptr<SaveLock> lock) { lock_ = std::move(lock); }
  // What a store opened in this one's place (a restored backup) takes over from it.
  const ProgressValues::MergeRules& mergeRules() const { return mergeRules_; }
  std::unique_ptr<SaveLock> releaseLock() { return std::move(lock_); }

  // Values set since the last save that landed (a failed save keeps them here).
  // A save that was written into a directory since replaced counts as not saved.
  bool hasUnsavedValues() const {
    return values_.hasChanges() || rewriteNeeded_ || unreadableFileInPlace_ || saveMoved();
  }
  // The values not saved, as "key=value" joined by ", " (at most `limit` of them, then "...").
  std::string unsavedValuesText(size_t limit) const;
  // Why the last save failed (empty after one that landed).
  const std::string& lastFailure() const { return lastFailure_; }
  bool readOnly() const { return readOnly_; }
  const std::string& path() const { return path_; }
  const Values& values() const { return values_.values(); }

 private:
  FileProgressStore(std::string dataDir, DebugLog& log);

  enum class CopyResult { Copied, NameTaken, Failed };
  enum class ReadOutcome { Read, Missing, NotRegular, Failed };

  static constexpr int kReadAttemptsAtLaunch = 3;

  bool createDirectory(std::string& failure);
  void followLink();
  void removeLeftoverTempFiles();
  void load();
  // The save's bytes; Failed (with the reason) for an I/O error or a refused permission.
  ReadOutcome readSave(std::string& text, std::string& failure, mode_t& kind) const;
  // A save larger than the store reads is read as far as the cap: why, or empty when it fits.
  static std::string cutToReadCap(std::string& text);
  // The log line's start for a damaged save: its first problem and what was lost.
  std::string describeDamage(const ParseResult& parsed, const std::string& tooLarge) const;
  // Logs a damaged save and keeps it aside; false when it could not be kept (it is then left alone).
  bool keepDamagedSave(const ParseResult& parsed, const std::string& tooLarge);
  // The values of a damaged save that are still readable (of a key given twice, the largest).
  static Values readableValues(const ParseResult& parsed);
  // The directory locked is no longer where the save is written.
  bool saveMoved() const;
  // Before a write: the save is in the locked directory, and has been read.
  bool checkLock(std::string& failure);
  bool readSaveAgain(std::string& failure);
  static std::string unreadFailure(const std::string& failure);
  void noteEarlierAsides();
  // Keeps the unreadable file under the next free `progress.unreadable-N` without moving it.
  bool keepUnreadableFile(std::string& keptAs, std::string& failure);
  static CopyResult copyFile(const std::string& from, const std::string& to, std::string& failure);
  bool fitUnderSizeCap(std::string& text, std::string& failure);
  bool writeFile(const std::string& text, std::string& failure, std::string& warning);
  void reportFailedFlush(const std::string& failure);
  void noteUsed(const std::string& key) const;

  std::string dataDir_;
  std::string path_;      // <dataDir>/progress, as the log names it
  std::string savePath_;  // the file read and replaced: path_, or the regular file a link there names
  std::string saveDir_;   // the directory of savePath_, where temporary and unreadable files go
  DebugLog& log_;
  bool readOnly_ = false;
  ProgressValues values_;
  ProgressValues::MergeRules mergeRules_;
  std::unique_ptr<SaveLock> lock_;
  mutable std::set<std::string> used_;  // keys the game has asked for or set
  bool saveUnread_ = false;             // a save is there but could not be read: never written over
  bool rewriteNeeded_ = false;          // the file holds other than the values (a damaged save kept aside)
  bool unreadableFileInPlace_ = false;  // an unreadable save not yet kept under another name
  bool linkReplaced_ = false;           // a link to nothing readable: replaced by the first save
  uint64_t nextAsideNumber_ = 1;
  std::string lastFailure_;
  std::string lastWarning_;  // of the last save that landed: said once while it stays the same
  int failedFlushes_ = 0;
};

}  // namespace eng
