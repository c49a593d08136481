/*
 * Passes sound calls on to the wrapped player, consulting the settings at each effect and each
 * volume change.
 */
#include "game/shell/SettingsAudio.h"

namespace game {

void SettingsAudio::playEffect(const std::string& file) {
  if (settings_.soundEffects()) player_.playEffect(file);
}

void SettingsAudio::playBackgroundMusic(const std::string& file, bool loop) { player_.playBackgroundMusic(file, loop); }

void SettingsAudio::setBackgroundMusicVolume(float volume) {
  player_.setBackgroundMusicVolume(settings_.musicVolumeFor(volume));
}

// Starts again from kMusicLevel, since the last requested volume is not kept.
void SettingsAudio::refreshMusic() { setBackgroundMusicVolume(Settings::kMusicLevel); }

}  // namespace game
