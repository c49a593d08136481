#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct mpg123_handle_struct;

namespace eng {

// An MP3 file decoded as it is played, by libmpg123, into signed 16-bit samples at a given rate
// and channel count. Gapless: the encoder's delay and padding are taken away, so a looping tune
// goes round without a gap.
class Mp3Stream {
 public:
  // Null with the reason in `error` when the file cannot be opened as MP3.
  static std::unique_ptr<Mp3Stream> open(const std::string& path, int rate, int channels, std::string* error);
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

 private:
  Mp3Stream(mpg123_handle_struct* handle, int channels) : handle_(handle), channels_(channels) {}

  mpg123_handle_struct* handle_;
  int channels_;
};

}  // namespace eng
