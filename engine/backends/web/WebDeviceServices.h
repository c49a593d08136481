#pragma once

#include <optional>
#include <string>

#include "engine/Services.h"

namespace eng {

class DebugLog;
class ProgressStoreSlot;

// The phone's motor through navigator.vibrate, where the browser has it.
class WebVibrator : public Vibrator {
 public:
  WebVibrator();
  bool available() const override { return available_; }
  void vibrate(int milliseconds) override;

 private:
  bool available_;
};

// The system's wishes as the page sees them: prefers-reduced-motion.
class WebSystemPreferences : public SystemPreferences {
 public:
  bool prefersReducedMotion() const override;
};

// Backups in the browser: a download of the save's text, and an upload of such a file. The upload
// is read like any save, whole or not at all; the save it replaces is kept in local storage under
// "<key>.replaced-N" before the backup's values are stored and opened as the store in the slot.
class WebProgressBackup : public ProgressBackup {
 public:
  static constexpr const char* kFileName = "tarnwold-backup.txt";

  WebProgressBackup(ProgressStoreSlot& slot, DebugLog& log);
  ~WebProgressBackup() override;

  Outcome backUp() override;
  void startRestore() override;
  std::optional<Outcome> takeRestoreOutcome() override;

  // The bytes of the file the player picked (called from the page).
  void received(const std::string& text);
  void tooLarge();
  static WebProgressBackup* active();

 private:
  Outcome restore(const std::string& text);
  // why for the panel (and the log, unless whyInFull says more there).
  Outcome refuse(const std::string& why, const std::string& whyInFull = "");

  ProgressStoreSlot& slot_;
  DebugLog& log_;
  std::optional<std::string> pendingText_;
  std::optional<Outcome> restoreOutcome_;
};

}  // namespace eng
