#pragma once

#include <optional>
#include <string>

#include "engine/Services.h"

namespace eng {

class DebugLog;
class ProgressStoreSlot;

// Backups of the desktop's save, in a folder of their own beside it: `<dataDir>/backup/`. Nothing in
// that folder is named like the save or the files the save keeps beside it, so no backup can take
// their place. A backup is the save's text, written whole (a temporary file renamed over the last
// backup). A restore reads the backup whole or changes nothing; the save it replaces is kept first
// as `backup/replaced-N.txt` (N one above the highest there), then the backup's values are saved
// as the new `progress` (written beside it and renamed over it) and opened as the store in the slot.
class FileProgressBackup : public ProgressBackup {
 public:
  static constexpr const char* kFolder = "backup";
  static constexpr const char* kFileName = "tarnwold-backup.txt";

  FileProgressBackup(std::string dataDir, ProgressStoreSlot& slot, DebugLog& log);

  Outcome backUp() override;
  void startRestore() override;
  std::optional<Outcome> takeRestoreOutcome() override;

  std::string backupPath() const;

 private:
  Outcome restore();
  // The text of the save as the store holds it; none when the store is not the file's.
  std::optional<std::string> currentText() const;
  // why for the panel (and the log, unless whyInFull says more there).
  Outcome refuse(const std::string& why, const std::string& whyInFull = "");
  std::string shortNames(std::string text) const;

  std::string dataDir_;
  ProgressStoreSlot& slot_;
  DebugLog& log_;
  std::optional<Outcome> restoreOutcome_;
};

}  // namespace eng
