#include "engine/backends/sdl/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace eng {

AudioMixer::AudioMixer(int channels, size_t framesPerMix)
    : channels_(channels), framesPerPiece_(std::max<size_t>(framesPerMix, 1)) {}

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
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  const size_t samples = bytes / sizeof(int16_t);
  // The music first, straight into the buffer and then brought to its volume (there is nothing
  // under it yet to add it to); a tune that has ended stops.
  size_t musicSamples = 0;
  while (music_ && musicSamples < samples) {
    const size_t frames = std::min((samples - musicSamples) / size_t(channels_), framesPerPiece_);
    if (frames == 0) break;
    const size_t got = music_->read(out + musicSamples, frames, loopMusic_);
    scaleToVolume(out + musicSamples, got * size_t(channels_), musicVolume_);
    musicSamples += got * size_t(channels_);
    if (got < frames) music_ = nullptr;
  }
  std::memset(stream + musicSamples * sizeof(int16_t), 0, bytes - musicSamples * sizeof(int16_t));
  for (Voice& voice : voices_) {
    if (!voice.samples) continue;
    const size_t count = std::min(samples, voice.samples->size() - voice.position);
    SDL_MixAudioFormat(stream, reinterpret_cast<const uint8_t*>(voice.samples->data() + voice.position), AUDIO_S16SYS,
                       uint32_t(count * sizeof(int16_t)), kFullVolume);
    voice.position += count;
    if (voice.position >= voice.samples->size()) voice = Voice{};
  }
}

void AudioMixer::scaleToVolume(int16_t* samples, size_t count, int volume) {
  if (volume >= kFullVolume) return;
  if (volume <= 0) {
    std::memset(samples, 0, count * sizeof(int16_t));
    return;
  }
  // SDL's own rule for a sample at a volume, rounding toward zero, so the music sounds as it did
  // when SDL_MixAudioFormat added it to silence.
  for (size_t i = 0; i < count; ++i) samples[i] = int16_t(int(samples[i]) * volume / kFullVolume);
}

}  // namespace eng
