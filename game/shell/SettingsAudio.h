#pragma once

#include "engine/Services.h"
#include "game/shell/Settings.h"

namespace game {

// The sound as the game plays it: effects only while the player has them on, the music at the
// player's volume. Every scene and piece plays through this; changing a setting takes effect with
// the next effect, and with refreshMusic() for the music already playing.
class SettingsAudio : public eng::AudioPlayer {
 public:
  SettingsAudio(eng::AudioPlayer& player, Settings settings) : player_(player), settings_(settings) {}

  void playEffect(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void setBackgroundMusicVolume(float volume) override;
  // The music's volume again after the music setting changed.
  void refreshMusic();

 private:
  eng::AudioPlayer& player_;
  Settings settings_;
};

}  // namespace game
