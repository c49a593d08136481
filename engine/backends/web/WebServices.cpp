/*
 * Serves the engine's sound, saved progress and web links by calling C functions that the page
 * implements. Sound calls pass through a check for the file, so a missing one is logged instead of
 * played. Progress lives in a map in memory: load() fills it from the browser's storage,
 * setInteger() marks it changed, and flush() writes it back whole. Flags set by a failed or
 * partial read decide what a later flush() may overwrite. An address is checked before the page is
 * asked to open it.
 */
#include "engine/backends/web/WebServices.h"

#include "engine/services/MusicLevel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

extern "C" {
int tarnwold_audio_start();
int tarnwold_audio_arrived();
void tarnwold_audio_play_effect(const char* path);
void tarnwold_audio_play_music(const char* path, int loop);
void tarnwold_audio_set_music_volume(double volume);
// Has three answers: null when nothing is stored under the key, the pointer value -1 when storage
// cannot be used, otherwise a text that the caller must free. The -1 has to be tested before the
// pointer is read or freed.
char* tarnwold_storage_read(const char* key);
// Negative when storage cannot be asked, 0 when the key is free, positive when it is taken.
int tarnwold_storage_has(const char* key);
int tarnwold_storage_write(const char* key, const char* value);
void tarnwold_throwaway_saved(const char* text);
void tarnwold_save_trouble(int unreadable);
void tarnwold_open_url(const char* url);
}

namespace eng {

namespace {
// Blocked (site data turned off) and full read the same to the player: one line for either.
constexpr const char* kStorageUnusable = "the browser's local storage is blocked or full";
// Like the text above, this doubles as the kind of failure: reportFailure() compares it with the
// last one reported.
constexpr const char* kStoredSaveUnread = "the stored save could not be read, so nothing is saved over it";
// What the storage calls answer (see library_tarnwold.js).
constexpr int kWritten = 1;
constexpr int kHandedOver = 2;
}  // namespace

// --- audio ---------------------------------------------------------------------------------------

WebAudioPlayer::WebAudioPlayer(std::string assetRoot, DebugLog& log) : assetRoot_(std::move(assetRoot)), log_(log) {
  // Failing to start is not an error for the game. The play calls test available_ and do nothing
  // more than check the file.
  available_ = tarnwold_audio_start() != 0;
  if (!available_) log_.write("Audio: this browser has no Web Audio; the game stays silent");
}

// Joins a relative name to the asset root: "hit.ogg" under "assets" becomes "assets/hit.ogg". An
// absolute name is returned as it is.
std::string WebAudioPlayer::path(const std::string& name) const {
  if (name.empty() || name.front() == '/' || assetRoot_.empty()) return name;
  return assetRoot_ + "/" + name;
}

// The answer is remembered per name, so the disk is asked once and a missing file is logged once.
// An answer given before the sounds arrive is not remembered unless the file was found, so the
// name is looked up again later.
bool WebAudioPlayer::checkPresent(const std::string& name, const char* what) {
  auto it = present_.find(name);
  if (it != present_.end()) return it->second;
  struct stat info {};
  bool present = !name.empty() && ::stat(path(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
  // The sounds arrive after the first frame: until then a sound is not known to be missing (and
  // the music asked for is kept, to start when it lands).
  if (!present && !tarnwold_audio_arrived()) return true;
  if (!present) log_.write(std::string("Missing ") + what + " \"" + name + "\" (looked in " + path(name) + ")");
  present_.emplace(name, present);
  return present;
}

void WebAudioPlayer::playEffect(const std::string& file) {
  // The file is checked before available_, so a missing sound reaches the log even in a browser
  // without audio.
  if (checkPresent(file, "sound") && available_) tarnwold_audio_play_effect(path(file).c_str());
}

void WebAudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
  if (checkPresent(file, "music") && available_) tarnwold_audio_play_music(path(file).c_str(), loop ? 1 : 0);
}

void WebAudioPlayer::setBackgroundMusicVolume(float volume) {
  // NaN compares false with both bounds, so std::clamp would let it through to the page.
  if (std::isnan(volume)) return;
  tarnwold_audio_set_music_volume(musicGain(std::clamp(volume, 0.0f, 1.0f)));
}

// --- the save ------------------------------------------------------------------------------------

WebProgressStore::WebProgressStore(DebugLog& log, std::string storageKey, bool throwaway)
    : log_(log), key_(std::move(storageKey)), throwaway_(throwaway) {}

std::unique_ptr<WebProgressStore> WebProgressStore::open(DebugLog& log, std::string storageKey) {
  std::unique_ptr<WebProgressStore> store(new WebProgressStore(log, std::move(storageKey), false));
  store->load();
  return store;
}

std::unique_ptr<WebProgressStore> WebProgressStore::openThrowaway(DebugLog& log, const std::string& startText) {
  // The key given here serves only as a name in log lines: load() is not called, and flush()
  // returns before it reaches storage.
  std::unique_ptr<WebProgressStore> store(new WebProgressStore(log, "the throwaway save", true));
  store->takeValues(startText);
  store->unreadableInPlace_ = false;  // nothing stored to keep: what could be read is played
  log.write("Progress: playing on a throwaway save in memory; the browser's saved game is not touched");
  return store;
}

void WebProgressStore::load() {
  char* stored = tarnwold_storage_read(key_.c_str());
  if (stored == reinterpret_cast<char*>(-1)) {
    // Whatever is stored stays as it is: a save of only this session's values would replace it.
    readFailed_ = true;
    reportFailure(kStorageUnusable, false);
    return;
  }
  if (!stored) return;  // the first visit
  std::string text(stored);
  std::free(stored);
  takeValues(text);
  if (!unreadableInPlace_) return;
  // Set before flush() because keepUnreadable() clears unreadableInPlace_; with neither flag set,
  // flush() would return without writing. If the copy fails, it stays set for a later flush.
  changedSinceFlush_ = true;  // the values read are saved as the new text
  if (keepUnreadable(text)) flush();
  else log_.write("Progress: the unreadable save cannot be kept aside, so nothing is saved over it");
}

// Replaces the values in memory with those parsed. Repeated keys are only logged; it is an
// unreadable part that sets unreadableInPlace_, which makes flush() keep the stored text aside
// before writing.
void WebProgressStore::takeValues(const std::string& text) {
  ProgressText::ParseResult parsed = ProgressText::parse(text);
  values_ = std::move(parsed.values);
  if (parsed.firstRepeat) {
    log_.write("Progress: " + key_ + " line " + std::to_string(parsed.firstRepeat->line) + ": " +
               parsed.firstRepeat->what + " (" + std::to_string(parsed.repeatedKeys) +
               " repeated key(s) in all); the last value of each is used");
  }
  if (!parsed.firstProblem) return;
  std::string description = "Progress: " + key_ + " cannot be read whole: ";
  if (parsed.firstProblem->line > 0) description += "line " + std::to_string(parsed.firstProblem->line) + ": ";
  description += parsed.firstProblem->what;
  if (parsed.unreadableLines > 1) description += " (" + std::to_string(parsed.unreadableLines) + " unreadable lines)";
  if (throwaway_) {
    log_.write(description + "; the " + std::to_string(values_.size()) + " value(s) read from it are played");
    return;
  }
  unreadableInPlace_ = true;
  log_.write(description + "; keeps the " + std::to_string(values_.size()) + " value(s) read from it");
}

// Tries "<key>.unreadable", then "<key>.unreadable.2" and so on up to 999. Returns true only once
// the copy is written, and only then lifts the bar on overwriting the original.
bool WebProgressStore::keepUnreadable(const std::string& text) {
  // The first free name: an earlier unreadable text is never written over.
  for (int n = 1; n < 1000; ++n) {
    std::string aside = key_ + ".unreadable" + (n == 1 ? std::string() : "." + std::to_string(n));
    int has = tarnwold_storage_has(aside.c_str());
    // Without an answer the name might be taken, so the search stops instead of risking an earlier
    // copy.
    if (has < 0) return false;
    if (has > 0) continue;
    if (tarnwold_storage_write(aside.c_str(), text.c_str()) != 1) return false;
    unreadableInPlace_ = false;
    log_.write("Progress: the unreadable save is kept under " + aside);
    return true;
  }
  return false;
}

int32_t WebProgressStore::getInteger(const std::string& key, int32_t defaultValue) const {
  auto found = values_.find(key);
  return found == values_.end() ? defaultValue : found->second;
}

void WebProgressStore::setInteger(const std::string& key, int32_t value) {
  if (key.empty()) {
    log_.write("Progress: refused to store an empty key");
    return;
  }
  // A key that is new counts as a change even if its value is 0, while setting a key to the value
  // it already has does not cause a write.
  auto [entry, isNew] = values_.try_emplace(key, value);
  if (!isNew && entry->second == value) return;
  entry->second = value;
  changedSinceFlush_ = true;
}

bool WebProgressStore::flush() {
  if (throwaway_) {
    if (changedSinceFlush_) tarnwold_throwaway_saved(ProgressText::serialize(values_).c_str());
    changedSinceFlush_ = false;
    return true;
  }
  if (handedOver_) return false;
  // An unreadable text still in place gets another try at being kept aside even when no value has
  // changed.
  if (!changedSinceFlush_ && !unreadableInPlace_) return true;
  if (readFailed_) {
    reportFailure(kStorageUnusable, false);
    return false;
  }
  if (unreadableInPlace_) {
    // Read once more: it may have been fixed or removed meanwhile; otherwise try to keep it again.
    char* stored = tarnwold_storage_read(key_.c_str());
    if (stored == reinterpret_cast<char*>(-1)) {
      reportFailure(kStorageUnusable, false);
      return false;
    }
    // The text found now is the one kept aside, not the one load() saw. With nothing stored there
    // is nothing to keep, and freeing null does nothing.
    std::string text = stored ? std::string(stored) : std::string();
    std::free(stored);
    if (stored && !keepUnreadable(text)) {
      reportFailure(kStoredSaveUnread, true);
      return false;
    }
    unreadableInPlace_ = false;
  }
  std::string text = ProgressText::serialize(values_);
  int written = tarnwold_storage_write(key_.c_str(), text.c_str());
  // This is final for the session: handedOver_ is not cleared again, so later flushes return false
  // at once and cannot overwrite what the other tab saves.
  if (written == kHandedOver) {
    handedOver_ = true;
    log_.write("Progress: the game is played in another tab now; nothing more is saved from this one");
    return false;
  }
  if (written != kWritten) {
    reportFailure(kStorageUnusable, false);
    return false;
  }
  // Cleared only after a successful write, so the values of a failed flush are still due at the
  // next one.
  changedSinceFlush_ = false;
  if (!lastFailure_.empty()) log_.write("Progress: saved to " + key_ + " again");
  // Forgetting the failure lets the same one be reported again if it comes back after this
  // success.
  lastFailure_.clear();
  return true;
}

void WebProgressStore::reportFailure(const std::string& failure, bool unreadable) {
  // One line per kind of failure, not one per save while it lasts; the page tells the player once.
  if (failure == lastFailure_) return;
  lastFailure_ = failure;
  log_.write("tarnwold: the save cannot be written: " + failure +
             "; the game goes on with its progress in memory and the next save tries again");
  tarnwold_save_trouble(unreadable ? 1 : 0);
}

// --- the rest ------------------------------------------------------------------------------------

bool WebBrowser::isAcceptableAddress(const std::string& address) {
  auto startsWith = [&](const char* scheme) {
    size_t n = std::char_traits<char>::length(scheme);
    if (address.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    return true;
  };
  if (!startsWith("https://") && !startsWith("http://")) return false;
  // Refuses spaces, control characters and DEL anywhere in the address. The cast matters: as a
  // signed char, a UTF-8 byte such as 0xC3 would be negative and count as below 0x21.
  return std::none_of(address.begin(), address.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x21 || byte == 0x7f;
  });
}

void WebBrowser::openUrl(const std::string& address) {
  if (!isAcceptableAddress(address)) {
    log_.write("Browser: refused to open \"" + address + "\" (only http:// and https:// addresses are opened)");
    return;
  }
  tarnwold_open_url(address.c_str());
}

}  // namespace eng
