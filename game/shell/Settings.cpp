/*
 * Reads and writes the player's settings through the progress store, settling defaults when a
 * value is read instead of storing them up front. The switches are read through flag(), and every
 * setter goes through set(), which flushes at once. The music percentage feeds both
 * nextMusicStep() and musicVolumeFor().
 */
#include "game/shell/Settings.h"

#include <algorithm>

#include "game/shell/StoreKeys.h"

namespace game {

namespace {
const std::string& keyOf(int key) { return storeKey(static_cast<StoreKey>(key)); }
constexpr int kSound = static_cast<int>(StoreKey::SoundEffects);
constexpr int kMusic = static_cast<int>(StoreKey::MusicVolume);
constexpr int kVibration = static_cast<int>(StoreKey::Vibration);
constexpr int kShake = static_cast<int>(StoreKey::ScreenShake);
constexpr int kAbsent = -1;
}  // namespace

bool Settings::flag(int key, bool byDefault) const {
  // -1 can mark a missing key because the setters write only 0 to 100. Any other non-zero value,
  // such as 2, counts as on.
  const int32_t value = store_.getInteger(keyOf(key), kAbsent);
  return value == kAbsent ? byDefault : value != 0;
}

void Settings::set(int key, int value) {
  store_.setInteger(keyOf(key), value);
  store_.flush();
}

bool Settings::soundEffects() const {
  if (!soundRead_.holds(store_)) sound_ = flag(kSound, true);
  return sound_;
}
bool Settings::vibration() const { return flag(kVibration, true); }
bool Settings::screenShake() const {
  // Reduced motion changes only the default: a stored 1 keeps the shake on regardless. With no
  // preferences object the default is on.
  return flag(kShake, !(preferences_ && preferences_->prefersReducedMotion()));
}

int Settings::musicPercent() const {
  const int32_t value = store_.getInteger(keyOf(kMusic), kAbsent);
  if (value == kAbsent) return kDefaultMusicPercent;
  return std::clamp<int32_t>(value, 0, 100);  // a value edited out of range is used clamped
}

void Settings::setSoundEffects(bool on) { set(kSound, on ? 1 : 0); }
void Settings::setVibration(bool on) { set(kVibration, on ? 1 : 0); }
void Settings::setScreenShake(bool on) { set(kShake, on ? 1 : 0); }
void Settings::setMusicPercent(int percent) { set(kMusic, std::clamp(percent, 0, 100)); }

int Settings::nextMusicStep() const {
  const int current = musicPercent();
  // The steps must stay in ascending order, as the first larger one wins: 3 gives 10, an
  // in-between 5 also gives 10, and 100 finds none and wraps to 0.
  for (int step : kMusicSteps)
    if (step > current) return step;
  return kMusicSteps.front();
}

float Settings::musicVolumeFor(float requestedLevel) const {
  const int percent = musicPercent();
  // The default asks exactly what the game asks; other settings scale it to their share of full.
  if (percent == kDefaultMusicPercent) return requestedLevel;
  // Dividing by kMusicLevel makes the percentage a share of full volume: at 30 %, a request of
  // 0.01 gives 0.01 * 30 / 1 = 0.3. A request of 0.05 would give 1.5 and is capped at 1.
  return std::min(1.0f, requestedLevel * static_cast<float>(percent) / (kMusicLevel * 100.0f));
}

}  // namespace game
