#include "engine/backends/sdl/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace eng {

AudioMixer::AudioMixer(int channels, size_t framesPerMix)
    : channels_(channels), musicScratch_(std::max<size_t>(framesPerMix, 1) * size_t(channels)) {}

bool AudioMixer::playEffect(const std::vector<int16_t>* samples) {
  if (!samples || samples->empty()) return false;
  for (Voice& voice : voices_) {
    if (voice.samples) continue;
    voice = Voice{samples, 0};
    return true;
  }
  return false;
}

void AudioMixer::playMusic(Mp3Stream* music, bool loop) {
  music_ = music;
  loopMusic_ = loop;
}

void AudioMixer::stopAll() {
  music_ = nullptr;
  voices_.fill(Voice{});
}

void AudioMixer::mix(uint8_t* stream, size_t bytes) {
  std::memset(stream, 0, bytes);
  const size_t samples = bytes / sizeof(int16_t);
  // The music first, in pieces as large as the scratch buffer; a tune that has ended stops.
  for (size_t at = 0; music_ && at < samples;) {
    const size_t frames = std::min(samples - at, musicScratch_.size()) / size_t(channels_);
    if (frames == 0) break;
    const size_t got = music_->read(musicScratch_.data(), frames, loopMusic_);
    if (got > 0 && musicVolume_ > 0)
      SDL_MixAudioFormat(stream + at * sizeof(int16_t), reinterpret_cast<const uint8_t*>(musicScratch_.data()),
                         AUDIO_S16SYS, uint32_t(got * size_t(channels_) * sizeof(int16_t)), musicVolume_);
    at += got * size_t(channels_);
    if (got < frames) music_ = nullptr;
  }
  for (Voice& voice : voices_) {
    if (!voice.samples) continue;
    const size_t count = std::min(samples, voice.samples->size() - voice.position);
    SDL_MixAudioFormat(stream, reinterpret_cast<const uint8_t*>(voice.samples->data() + voice.position), AUDIO_S16SYS,
                       uint32_t(count * sizeof(int16_t)), kFullVolume);
    voice.position += count;
    if (voice.position >= voice.samples->size()) voice = Voice{};
  }
}

}  // namespace eng
