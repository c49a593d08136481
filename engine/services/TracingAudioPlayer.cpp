/*
 * Writes the trace line before forwarding, so the request is on record before the inner player
 * acts. Both constructor arguments are kept by reference and must outlive this object.
 */
#include "engine/services/TracingAudioPlayer.h"

#include "engine/services/TraceEvents.h"
#include "engine/services/TraceLog.h"

namespace eng {

TracingAudioPlayer::TracingAudioPlayer(AudioPlayer& inner, TraceLog& trace) : inner_(inner), trace_(trace) {}

void TracingAudioPlayer::playEffect(const std::string& file) {
  trace_.add(trace::sound(file));
  inner_.playEffect(file);
}

void TracingAudioPlayer::playBackgroundMusic(const std::string& file, bool loop) {
  trace_.add(trace::music(file, loop));
  inner_.playBackgroundMusic(file, loop);
}

void TracingAudioPlayer::setBackgroundMusicVolume(float volume) {
  trace_.add(trace::volume(volume));
  inner_.setBackgroundMusicVolume(volume);
}

}  // namespace eng
