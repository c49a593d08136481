/*
 * Playback requests become text in TraceEvents and meet in record, which feeds the optional trace
 * before the object's own list.
 */
#include "engine/services/RecordingAudioPlayer.h"

#include "engine/services/TraceEvents.h"
#include "engine/services/TraceLog.h"

namespace eng {

RecordingAudioPlayer::RecordingAudioPlayer(TraceLog* trace) : trace_(trace) {}

void RecordingAudioPlayer::playEffect(const std::string& file) { record(trace::sound(file)); }

void RecordingAudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
  record(trace::music(file, loop));
}

void RecordingAudioPlayer::setBackgroundMusicVolume(float volume) { record(trace::volume(volume)); }

void RecordingAudioPlayer::record(std::string event) {
  // This must precede the push, which leaves event moved from.
  if (trace_ != nullptr) trace_->add(event);
  events_.push_back(std::move(event));
}

}  // namespace eng
