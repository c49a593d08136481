/*
 * Supplies default device services for a platform that does not override them: each call makes a
 * new object the caller owns, the vibrator and preferences with a fixed false, the backup from the
 * given directory, slot and log.
 */
#include "app/Platform.h"

#include "engine/services/FileProgressBackup.h"
#include "engine/services/FixedSystemPreferences.h"
#include "engine/services/RecordingVibrator.h"

namespace app {

std::unique_ptr<eng::Vibrator> Platform::createVibrator() { return std::make_unique<eng::RecordingVibrator>(false); }

std::unique_ptr<eng::SystemPreferences> Platform::createPreferences() {
  return std::make_unique<eng::FixedSystemPreferences>(false);
}

std::unique_ptr<eng::ProgressBackup> Platform::createBackup(const std::string& dataDir, eng::ProgressStoreSlot& slot,
                                                            eng::DebugLog& log) {
  return std::make_unique<eng::FileProgressBackup>(dataDir, slot, log);
}

}  // namespace app
