#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/backends/sdl/Mp3Stream.h"

namespace eng {

// What the audio device plays: the music, then up to kVoices effects over it, added with clipping
// in signed 16-bit samples. The device's thread calls mix(); everything else is called with the
// device locked (the player does that), so the two never meet half-way. Allocates nothing while
// mixing.
class AudioMixer {
 public:
  static constexpr int kVoices = 16;      // effects that may sound at once
  static constexpr int kFullVolume = 128;  // SDL's volume scale

  // `channels` interleaved channels; `framesPerMix` the most frames one mix() is asked for.
  AudioMixer(int channels, size_t framesPerMix);

  // Starts an effect on the first free voice; false (and nothing plays) when all are busy. The
  // samples must stay alive until the voice has finished or stopAll() was called.
  bool playEffect(const std::vector<int16_t>* samples);
  // The tune to play from where `music` stands, or none (null).
  void playMusic(Mp3Stream* music, bool loop);
  void setMusicVolume(int volume) { musicVolume_ = volume; }
  int musicVolume() const { return musicVolume_; }
  bool musicPlaying() const { return music_ != nullptr; }
  void stopAll();

  // Writes `bytes` of sound into `stream`.
  void mix(uint8_t* stream, size_t bytes);

 private:
  struct Voice {
    const std::vector<int16_t>* samples = nullptr;
    size_t position = 0;  // in samples, not frames
  };

  int channels_;
  std::vector<int16_t> musicScratch_;
  std::array<Voice, kVoices> voices_{};
  Mp3Stream* music_ = nullptr;
  bool loopMusic_ = false;
  int musicVolume_ = kFullVolume;
};

}  // namespace eng
