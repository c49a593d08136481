/*
 * Accepts the audio calls and ignores them, keeping no state at all.
 */
#include "engine/services/NullAudioPlayer.h"

namespace eng {

void NullAudioPlayer::playEffect(const std::string&) {}
void NullAudioPlayer::playBackgroundMusic(const std::string&, bool) {}
void NullAudioPlayer::setBackgroundMusicVolume(float) {}

}  // namespace eng
