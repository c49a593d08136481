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
// mixing, and the music is read straight into the device's buffer.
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

  // Writes `bytes` of sound into `stream` (aligned for 16-bit samples, as SDL's buffers are).
  void mix(uint8_t* stream, size_t bytes);
  // The samples at `volume` (0..kFullVolume), exactly as SDL_MixAudioFormat would add them to silence.
  static void scaleToVolume(int16_t* samples, size_t count, int volume);

 private:
  struct Voice {
    const std::vector<int16_t>* samples = nullptr;
    size_t position = 0;  // in samples, not frames
  };

  int channels_;
  size_t framesPerPiece_;  // the most music frames read at once
  std::array<Voice, kVoices> voices_{};
  Mp3Stream* music_ = nullptr;
  bool loopMusic_ = false;
  int musicVolume_ = kFullVolume;
};

}  // namespace eng
