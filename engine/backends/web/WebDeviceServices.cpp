/*
 * Connects the engine's vibration, reduced-motion and progress-backup services to functions of the
 * page. A backup flushes the store, reads the saved text from local storage and offers it as a
 * download. A restore takes several steps: startRestore opens the picker, the page later calls
 * tarnwold_backup_received, which leaves the text in the active WebProgressBackup, and
 * takeRestoreOutcome parses and stores it. The old save is written under another key before the
 * main key is touched.
 */
#include "engine/backends/web/WebDeviceServices.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>

#include "engine/backends/web/WebServices.h"
#include "engine/services/ProgressStoreSlot.h"
#include "engine/services/ProgressText.h"

extern "C" {
int tarnwold_can_vibrate();
void tarnwold_vibrate(int milliseconds);
int tarnwold_prefers_reduced_motion();
int tarnwold_backup_download(const char* name, const char* text);
void tarnwold_backup_pick(int maxBytes);
char* tarnwold_storage_read(const char* key);
int tarnwold_storage_has(const char* key);
int tarnwold_storage_write(const char* key, const char* value);
}

namespace eng {

namespace {
// The page's callback carries no object, so it finds its receiver here. The last one constructed
// receives; the destructor clears the pointer only if it is still its own, so destroying an older
// object does not cut off a newer one.
WebProgressBackup* activeBackup = nullptr;
constexpr int kMaxBackupBytes = 16 * 1024 * 1024;

std::optional<std::string> storedText(const std::string& key) {
  char* stored = tarnwold_storage_read(key.c_str());
  // Three results are told apart: -1 means storage could not be read, null counts as empty text,
  // and anything else is a string that is freed here after copying. The -1 test must come before
  // the pointer is used.
  if (stored == reinterpret_cast<char*>(-1)) return std::nullopt;
  if (!stored) return std::string();
  std::string text(stored);
  std::free(stored);
  return text;
}
}  // namespace

WebVibrator::WebVibrator() : available_(tarnwold_can_vibrate() != 0) {}

void WebVibrator::vibrate(int milliseconds) {
  if (available_) tarnwold_vibrate(milliseconds);
}

bool WebSystemPreferences::prefersReducedMotion() const { return tarnwold_prefers_reduced_motion() != 0; }

WebProgressBackup::WebProgressBackup(ProgressStoreSlot& slot, DebugLog& log) : slot_(slot), log_(log) {
  activeBackup = this;
}

WebProgressBackup::~WebProgressBackup() {
  if (activeBackup == this) activeBackup = nullptr;
}

WebProgressBackup* WebProgressBackup::active() { return activeBackup; }

ProgressBackup::Outcome WebProgressBackup::backUp() {
  std::optional<std::string> text;
  // The text comes from storage, not from memory, so the flush goes first; if it fails, text stays
  // unset and the failure below is reported.
  if (slot_.flush()) text = storedText(WebProgressStore::kStorageKey);
  if (!text || text->empty()) {
    log_.write("Backup: not made: the browser's local storage is blocked or full");
    return Outcome{false, "Backup failed: the browser keeps no storage"};
  }
  if (tarnwold_backup_download(kFileName, text->c_str()) != 1) {
    log_.write("Backup: the browser refused the download");
    return Outcome{false, "Backup failed: the download was refused"};
  }
  log_.write("Backup: the progress is downloaded as " + std::string(kFileName));
  return Outcome{true, std::string("Downloaded ") + kFileName};
}

void WebProgressBackup::startRestore() {
  // Both leftovers are dropped, so that an earlier file or outcome is not taken for the answer to
  // this pick.
  pendingText_.reset();
  restoreOutcome_.reset();
  tarnwold_backup_pick(kMaxBackupBytes);
}

// The restore itself happens here, when the game asks (its settings panel is open), not at the
// moment the page hands the file over in the middle of whatever the game is doing.
std::optional<ProgressBackup::Outcome> WebProgressBackup::takeRestoreOutcome() {
  if (pendingText_) {
    restoreOutcome_ = restore(*pendingText_);
    pendingText_.reset();
  }
  std::optional<Outcome> outcome = std::move(restoreOutcome_);
  // A moved-from optional still holds a value; without the reset the next call would report an
  // outcome again.
  restoreOutcome_.reset();
  return outcome;
}

void WebProgressBackup::received(const std::string& text) { pendingText_ = text; }

void WebProgressBackup::tooLarge() { restoreOutcome_ = refuse("the file is larger than any save"); }

ProgressBackup::Outcome WebProgressBackup::refuse(const std::string& why, const std::string& whyInFull) {
  log_.write("Restore: refused, the progress is unchanged: " + (whyInFull.empty() ? why : whyInFull));
  return Outcome{false, "Not restored: " + why};
}

ProgressBackup::Outcome WebProgressBackup::restore(const std::string& text) {
  if (text.size() > size_t(kMaxBackupBytes)) return refuse("the file is larger than any save");
  ProgressText::ParseResult parsed = ProgressText::parse(text);
  // A backup is the game's own text: one cut short, with its line ends changed or a key given twice
  // is refused like one with a line that does not read.
  if (const auto damage = parsed.firstDamage()) {
    // The panel says where; the log says what is wrong there as well.
    const auto& problem = *damage;
    if (problem.line == 0) return refuse("the backup is damaged (" + problem.what + ")");
    return refuse("damaged at line " + std::to_string(problem.line),
                  "damaged at line " + std::to_string(problem.line) + " of the uploaded file: " + problem.what);
  }
  // Flushed before the current text is read, so that the copy kept aside comes from storage that
  // was just written.
  if (!slot_.flush()) return refuse("the browser's local storage is blocked or full");
  const std::string key = WebProgressStore::kStorageKey;
  std::optional<std::string> current = storedText(key);
  if (!current) return refuse("the browser's local storage is blocked or full");
  std::string keptAs;
  // Takes the first free number: with .replaced-1 present the copy goes to .replaced-2. Earlier
  // copies are not overwritten, and after 999 the restore is refused.
  for (int n = 1; n < 1000 && keptAs.empty(); ++n) {
    std::string aside = key + ".replaced-" + std::to_string(n);
    if (tarnwold_storage_has(aside.c_str()) != 0) continue;
    // This copy must succeed before the main key is overwritten below; a failure here leaves the
    // current save as it was.
    if (tarnwold_storage_write(aside.c_str(), current->c_str()) != 1)
      return refuse("the current progress cannot be kept aside (storage full)");
    keptAs = aside;
  }
  if (keptAs.empty()) return refuse("no free name to keep the current progress aside");
  if (tarnwold_storage_write(key.c_str(), ProgressText::serialize(parsed.values).c_str()) != 1)
    return refuse("the browser's local storage is full; the current progress is also in " + keptAs);
  // The slot gets a store opened anew after the write, so it must come after the main key holds
  // the backup.
  slot_.replace(WebProgressStore::open(log_));
  log_.write("Restore: the progress is now the uploaded backup; the one it replaced is kept as " + keptAs);
  return Outcome{true, "Restored; the old progress is kept"};
}

}  // namespace eng

// The page hands over the bytes of the file the player picked (owned here from now on).
extern "C" EMSCRIPTEN_KEEPALIVE void tarnwold_backup_received(char* bytes, int length) {
  // A negative length is the page's sign for a file that is too large; the text is then empty, and
  // tooLarge is called instead of received.
  std::string text(bytes ? bytes : "", bytes && length > 0 ? size_t(length) : 0);
  // Freed before the check for a receiver, so the bytes are released on the early return too.
  std::free(bytes);
  eng::WebProgressBackup* backup = eng::WebProgressBackup::active();
  if (!backup) return;
  if (length < 0) backup->tooLarge();
  else backup->received(text);
}
