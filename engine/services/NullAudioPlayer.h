#pragma once

#include "engine/Services.h"

namespace eng {

// Plays nothing: for runs without sound and as the inner player of a tracing decorator.
class NullAudioPlayer : public AudioPlayer {
 public:
  void playEffect(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void setBackgroundMusicVolume(float volume) override;
};

}  // namespace eng
