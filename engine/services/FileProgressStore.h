#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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
// A file that cannot be read whole (a line that is not one of the above, a line longer than
// kMaxLineBytes, a last line without its '\n', an empty file, a read error) is never written
// over: it is renamed to `progress.unreadable-N` (the first N not yet taken), one log line names
// it and its first problem, and the store starts with every value the readable lines held, which
// it saves at once as the new `progress`. Of a key given twice the last value counts (logged).
//
// flush writes a temporary file beside `progress`, syncs it, renames it over `progress` and syncs
// the directory: after a crash at any moment the file is the old save or the new one. A flush that
// fails logs why (once per kind of failure), keeps every value in memory, leaves the old save as it
// was and is tried again in full by the next flush.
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
  // what it could read, and every flush tries again. `log` must outlive the store.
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

  const std::string& path() const { return path_; }
  const Values& values() const { return values_; }

 private:
  FileProgressStore(std::string dataDir, DebugLog& log);

  bool createDirectory(std::string& failure);
  void removeLeftoverTempFiles();
  void load();
  // Renames the unreadable file to the first free `progress.unreadable-N`.
  bool moveAside(std::string& movedTo, std::string& failure);
  bool writeFile(std::string& failure);
  void reportFailedFlush(const std::string& failure);

  std::string dataDir_;
  std::string path_;
  DebugLog& log_;
  Values values_;
  bool changedSinceFlush_ = false;
  bool unreadableFileInPlace_ = false;
  std::string lastFailure_;
  int failedFlushes_ = 0;
};

}  // namespace eng
