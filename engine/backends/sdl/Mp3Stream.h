#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct mpg123_handle_struct;

namespace eng {

// An MP3 file decoded by libmpg123 into signed 16-bit samples at a given rate and channel count.
// Gapless: the encoder's delay and padding are taken away, so a looping tune goes round without a
// gap. Decoding it bit by bit as it plays costs the audio thread most of its time, every time
// round; so a second decoder on a thread of the lowest priority decodes the whole tune ahead, and
// once it is done the tune plays from memory. Until then it is decoded as it plays, and as both
// decoders give the same samples, the change falls between two samples unheard.
class Mp3Stream {
 public:
  enum class Decoding {
    Ahead,     // the whole tune decoded once, on its own thread, and kept
    AsPlayed,  // only ever decoded as it plays (keeps no samples)
  };
  // A tune longer than this (stereo: about 53 MB) is never kept whole; it is decoded as it plays.
  static constexpr size_t kMostKeptFrames = size_t(44100) * 60 * 5;

  // Null with the reason in `error` when the file cannot be opened as MP3.
  static std::unique_ptr<Mp3Stream> open(const std::string& path, int rate, int channels, std::string* error,
                                         Decoding decoding = Decoding::Ahead);
  ~Mp3Stream();
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  // Fills `out` with up to `frames` frames (a frame is one sample of each channel) and returns how
  // many it wrote. Looping, the end goes on from the start and the whole of `out` is filled; once
  // the end is reached without looping (or the file cannot be decoded further), fewer come.
  size_t read(int16_t* out, size_t frames, bool loop);
  // Back to the first sample.
  bool rewind();
  int channels() const { return channels_; }
  // True once the whole tune is decoded and kept: from then on it plays from memory.
  bool playsFromMemory() const { return keptReady_.load(std::memory_order_acquire); }

 private:
  Mp3Stream(mpg123_handle_struct* handle, int channels) : handle_(handle), channels_(channels) {}
  size_t readDecoding(int16_t* out, size_t frames, bool loop);
  size_t readKept(int16_t* out, size_t frames, bool loop);
  // The decoding thread's work: the whole tune into kept_, published by keptReady_.
  void decodeAhead(std::string path, int rate);

  mpg123_handle_struct* handle_;  // the player's own decoder, used until the kept tune is ready
  int channels_;
  size_t positionFrames_ = 0;     // where playing stands, from the tune's first sample
  std::vector<int16_t> kept_;      // the decoding thread's alone until keptReady_; then read-only
  std::atomic<bool> keptReady_{false};
  std::atomic<bool> stopDecoding_{false};
  std::thread decodingThread_;
};

}  // namespace eng
