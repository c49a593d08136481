#pragma once

#include <string>
#include <vector>

#include "engine/Services.h"

namespace eng {

class TraceLog;

// Plays nothing and lists what was asked, in the trace's words: "sound Click.wav",
// "music Music.mp3 loop", "volume 0.01". Every event also goes to the trace, when given one.
class RecordingAudioPlayer : public AudioPlayer {
 public:
  explicit RecordingAudioPlayer(TraceLog* trace = nullptr);

  void playEffect(const std::string& file) override;
  void playBackgroundMusic(const std::string& file, bool loop) override;
  void setBackgroundMusicVolume(float volume) override;

  const std::vector<std::string>& events() const { return events_; }
  void clear() { events_.clear(); }

 private:
  void record(std::string event);

  TraceLog* trace_;
  std::vector<std::string> events_;
};

}  // namespace eng
