#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/Services.h"
#include "engine/services/ProgressText.h"

namespace eng {

// The save on disk: the text file `progress` in the data directory.
//
// Format: one `key=value` a line, ended by '\n'; the value is a decimal signed 32-bit integer
// (an optional '-' and digits, nothing else); a line starting with '#' is a comment; blank lines
// are ignored. A '\r' and spaces or tabs at the end of a line are tolerated. The store writes the
// keys sorted, after a header comment.
//
// Keys: any non-empty byte string of at most kMaxKeyBytes bytes can be stored and reads back the
// same. In the file a key byte is written as it is when it is printable ASCII other than '=' and
// '%' (and not a '#' at the start of the line); every other byte is written as %XX (two hex
// digits). The game's keys ("com.Ostrevik.Tarnwold.Money", "SS410.png") are therefore written
// unchanged. A key that is empty or too long is refused with a log line.
//
// A last line without its '\n' (a save edited by hand) counts when it reads whole.
//
// A file that cannot be read whole (a line that is not one of the above, a line longer than
// kMaxLineBytes, a file larger than kMaxFileBytes, an empty file, a read error) is never written
// over: it is first kept as `progress.unreadable-N` (a hard link, or a copy where the file system
// has none; N one above the highest taken), then the values its readable lines held are saved as
// the new `progress`. A crash at any moment of this leaves the original readable under one of its
// names, so the next launch reads the same values again. One log line names the file and its first
// problem. Of a key given twice the last value counts (logged). With no `progress` but earlier
// unreadable files beside it, one log line says so.
//
// A `progress` that is a symbolic link to a regular file is read and saved through: the save is
// replaced in the link target's own directory. A link to anything else, a FIFO or a device there
// is not read, and the first save puts a regular file in its place (logged).
//
// flush writes a temporary file beside `progress`, syncs it, renames it over `progress` and syncs
// the directory: after a crash at any moment the file is the old save or the new one. A flush that
// fails logs why (once per kind of failure), keeps every value in memory, leaves the old save as it
// was and is tried again in full by the next flush. A save never grows past kMaxFileBytes, what the
// store reads back: keys the game has never asked for give way first (logged).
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

  // Values set since the last save that landed (a failed save keeps them here).
  bool hasUnsavedValues() const { return changedSinceFlush_ || unreadableFileInPlace_; }
  bool readOnly() const { return readOnly_; }
  const std::string& path() const { return path_; }
  const Values& values() const { return values_; }

 private:
  FileProgressStore(std::string dataDir, DebugLog& log);

  enum class CopyResult { Copied, NameTaken, Failed };

  bool createDirectory(std::string& failure);
  void followLink();
  void removeLeftoverTempFiles();
  void load();
  void noteEarlierAsides();
  // Keeps the unreadable file under the next free `progress.unreadable-N` without moving it.
  bool keepUnreadableFile(std::string& keptAs, std::string& failure);
  static CopyResult copyFile(const std::string& from, const std::string& to, std::string& failure);
  bool fitUnderSizeCap(std::string& text, std::string& failure);
  bool writeFile(const std::string& text, std::string& failure);
  void reportFailedFlush(const std::string& failure);
  void noteUsed(const std::string& key) const;

  std::string dataDir_;
  std::string path_;      // <dataDir>/progress, as the log names it
  std::string savePath_;  // the file read and replaced: path_, or the regular file a link there names
  std::string saveDir_;   // the directory of savePath_, where temporary and unreadable files go
  DebugLog& log_;
  bool readOnly_ = false;
  Values values_;
  mutable std::set<std::string> used_;  // keys the game has asked for or set
  bool changedSinceFlush_ = false;
  bool unreadableFileInPlace_ = false;  // an unreadable save not yet kept under another name
  bool linkReplaced_ = false;           // a link to nothing readable: replaced by the first save
  uint64_t nextAsideNumber_ = 1;
  std::string lastFailure_;
  int failedFlushes_ = 0;
};

}  // namespace eng
