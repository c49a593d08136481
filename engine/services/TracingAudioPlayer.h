#pragma once

#include "engine/Services.h"

namespace eng {

class TraceLog;

// Wraps the real player: forwards every call and writes it to the trace.
class TracingAudioPlayer : public AudioPlayer {
 public:
  TracingAudioPlayer(AudioPlayer& inner, TraceLog& trace);

  void playEffect(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void setBackgroundMusicVolume(float volume) override;

 private:
  AudioPlayer& inner_;
  TraceLog& trace_;
};

}  // namespace eng
