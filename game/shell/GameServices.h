#pragma once

#include <memory>

#include "engine/Director.h"
#include "game/shell/Settings.h"
#include "game/shell/SettingsAudio.h"

namespace game {

// The services the game's scenes and pieces are given when they are made: the save, sound, ads,
// the browser, the log, the random source, the local clock and the device's extras. A copy is small
// (the pointers of the director's service set, and the one player that applies the sound settings,
// shared by every copy); none of the director's services is owned.
class GameServices {
 public:
  explicit GameServices(const eng::ServiceSet& set);

  eng::ProgressStore& store() const { return *set_.store; }
  // The sound, through the player's settings.
  SettingsAudio& audio() const { return *audio_; }
  eng::AdService& ads() const { return *set_.ads; }
  eng::Browser& browser() const { return *set_.browser; }
  eng::DebugLog& log() const { return *set_.log; }
  eng::RandomSource& random() const { return *set_.random; }
  eng::LocalClock& clock() const { return *set_.clock; }
  // Backups of the save; null where the platform keeps none.
  eng::ProgressBackup* backup() const { return set_.backup; }

  Settings settings() const { return Settings(*set_.store, set_.preferences); }
  bool deviceCanVibrate() const { return set_.vibrator && set_.vibrator->available(); }
  // A buzz of the device, when it has a motor and the player wants it.
  void vibrate(int milliseconds) const;

  // One draw from 0 to modulo - 1: how the game rolls every die.
  long randomBelow(long modulo) const { return set_.random->next() % modulo; }

 private:
  eng::ServiceSet set_;
  std::shared_ptr<SettingsAudio> audio_;
};

}  // namespace game
