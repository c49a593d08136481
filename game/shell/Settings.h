#pragma once

#include <array>

#include "engine/Services.h"

namespace game {

// The player's settings, kept in the progress store beside the progress. A key is written only when
// the player changes its setting, so a save without them plays as before with the defaults: sound
// effects on, the music at the level the game has always asked for, vibration on, and the screen
// shake on unless the system asks for reduced motion.
class Settings {
 public:
  // The menu music's level as the game asks for it; the music setting is a percentage of full
  // volume, and its default (1 %) is this level.
  static constexpr float kMusicLevel = 0.01f;
  static constexpr int kDefaultMusicPercent = 1;
  // The music setting's steps, each a few decibels above the one before through the players' volume
  // curve (engine/services/MusicLevel.h).
  static constexpr std::array<int, 6> kMusicSteps{0, 1, 3, 10, 30, 100};

  Settings(eng::ProgressStore& store, const eng::SystemPreferences* preferences)
      : store_(store), preferences_(preferences) {}

  bool soundEffects() const;
  int musicPercent() const;  // 0 to 100
  bool vibration() const;
  bool screenShake() const;

  // Each sets its key and saves at once.
  void setSoundEffects(bool on);
  void setMusicPercent(int percent);
  void setVibration(bool on);
  void setScreenShake(bool on);

  // The step after the current music setting, back to silence after the loudest.
  int nextMusicStep() const;
  // The volume to give the music player for a level the game asks for.
  float musicVolumeFor(float requestedLevel) const;

 private:
  bool flag(int key, bool byDefault) const;
  void set(int key, int value);

  eng::ProgressStore& store_;
  const eng::SystemPreferences* preferences_;
  // The sound setting is asked for at every effect: kept while a store that counts its changes
  // has not changed.
  mutable eng::StoreReading soundRead_;
  mutable bool sound_ = true;
};

}  // namespace game
