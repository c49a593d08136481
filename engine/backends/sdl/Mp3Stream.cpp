#include "engine/backends/sdl/Mp3Stream.h"

#include <mpg123.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace eng {

namespace {

// libmpg123 needs one initialisation per process before its first handle.
bool libraryReady() {
  static const bool ready = mpg123_init() == MPG123_OK;
  return ready;
}

// A decoder on the file giving exactly `rate` and `channels` in signed 16-bit samples, or null with
// the reason in `error`.
mpg123_handle* openDecoder(const std::string& path, int rate, int channels, std::string* error) {
  if (!libraryReady()) {
    if (error) *error = "the MP3 decoder cannot start";
    return nullptr;
  }
  int code = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &code);
  if (!handle) {
    if (error) *error = mpg123_plain_strerror(code);
    return nullptr;
  }
  auto fail = [&](const char* reason) -> mpg123_handle* {
    if (error) *error = reason;
    mpg123_delete(handle);
    return nullptr;
  };
  // Gapless, quiet (a bad frame is not written to stderr), and only the one output format: the
  // decoder turns a mono file into stereo and another rate into this one itself.
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
  mpg123_format_none(handle);
  if (mpg123_format(handle, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
    return fail(mpg123_strerror(handle));
  if (mpg123_open(handle, path.c_str()) != MPG123_OK) return fail(mpg123_strerror(handle));
  long gotRate = 0;
  int gotChannels = 0, encoding = 0;
  if (mpg123_getformat(handle, &gotRate, &gotChannels, &encoding) != MPG123_OK) return fail(mpg123_strerror(handle));
  if (gotRate != rate || gotChannels != channels || encoding != MPG123_ENC_SIGNED_16)
    return fail("the decoder cannot give it in the device's format");
  // The format is settled: it must not change under the player.
  mpg123_format_none(handle);
  mpg123_format(handle, gotRate, gotChannels, encoding);
  return handle;
}

void closeDecoder(mpg123_handle* handle) {
  mpg123_close(handle);
  mpg123_delete(handle);
}

// The calling thread yields to every other: decoding ahead must not slow the game's start or its frames.
void lowestPriority() {
#ifdef __linux__
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

}  // namespace

std::unique_ptr<Mp3Stream> Mp3Stream::open(const std::string& path, int rate, int channels, std::string* error,
                                           Decoding decoding) {
  mpg123_handle* handle = openDecoder(path, rate, channels, error);
  if (!handle) return nullptr;
  std::unique_ptr<Mp3Stream> stream(new Mp3Stream(handle, channels));
  // The second decoder is opened on its own thread, off the game's start.
  if (decoding == Decoding::Ahead) {
    try {
      stream->decodingThread_ = std::thread(&Mp3Stream::decodeAhead, stream.get(), path, rate);
    } catch (const std::system_error&) {  // no thread to be had: decoded as it plays
    }
  }
  return stream;
}

Mp3Stream::~Mp3Stream() {
  stopDecoding_.store(true, std::memory_order_relaxed);
  if (decodingThread_.joinable()) decodingThread_.join();
  closeDecoder(handle_);
}

void Mp3Stream::decodeAhead(std::string path, int rate) {
  lowestPriority();
  mpg123_handle* handle = openDecoder(path, rate, channels_, nullptr);
  if (!handle) return;
  const size_t channels = size_t(channels_);
  const off_t length = mpg123_length(handle);  // from the file's header, when it says
  std::vector<int16_t> samples;
  if (length > 0 && size_t(length) <= kMostKeptFrames) samples.reserve(size_t(length) * channels);
  constexpr size_t kPieceFrames = size_t(1) << 15;
  std::vector<int16_t> piece(kPieceFrames * channels);
  bool whole = false;
  while (!stopDecoding_.load(std::memory_order_relaxed) && samples.size() / channels <= kMostKeptFrames) {
    size_t done = 0;
    const int code = mpg123_read(handle, reinterpret_cast<unsigned char*>(piece.data()), piece.size() * sizeof(int16_t), &done);
    samples.insert(samples.end(), piece.begin(), piece.begin() + long(done / sizeof(int16_t)));
    if (code == MPG123_DONE) {
      whole = true;
      break;
    }
    if (code != MPG123_OK && code != MPG123_NEW_FORMAT) break;  // what cannot be decoded is not kept
    if (code == MPG123_OK && done == 0) break;
  }
  closeDecoder(handle);
  if (!whole || samples.empty() || samples.size() / channels > kMostKeptFrames) return;
  samples.shrink_to_fit();
  kept_ = std::move(samples);
  keptReady_.store(true, std::memory_order_release);
}

bool Mp3Stream::rewind() {
  positionFrames_ = 0;
  return playsFromMemory() || mpg123_seek(handle_, 0, SEEK_SET) >= 0;
}

size_t Mp3Stream::read(int16_t* out, size_t frames, bool loop) {
  return playsFromMemory() ? readKept(out, frames, loop) : readDecoding(out, frames, loop);
}

size_t Mp3Stream::readKept(int16_t* out, size_t frames, bool loop) {
  const size_t channels = size_t(channels_);
  const size_t total = kept_.size() / channels;
  size_t filled = 0;
  while (filled < frames) {
    if (positionFrames_ >= total) {
      if (!loop) break;
      positionFrames_ = 0;
    }
    const size_t count = std::min(frames - filled, total - positionFrames_);
    std::memcpy(out + filled * channels, kept_.data() + positionFrames_ * channels, count * channels * sizeof(int16_t));
    filled += count;
    positionFrames_ += count;
  }
  return filled;
}

size_t Mp3Stream::readDecoding(int16_t* out, size_t frames, bool loop) {
  const size_t frameBytes = sizeof(int16_t) * size_t(channels_);
  size_t filled = 0;
  bool wrappedWithoutSound = false;  // an end met again before any sample: nothing to loop
  while (filled < frames) {
    size_t done = 0;
    int code = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out + filled * size_t(channels_)),
                           (frames - filled) * frameBytes, &done);
    filled += done / frameBytes;
    positionFrames_ += done / frameBytes;
    if (done > 0) wrappedWithoutSound = false;
    if (code == MPG123_OK || code == MPG123_NEW_FORMAT) {
      if (done == 0 && code == MPG123_OK) break;  // no progress: give up rather than spin
      continue;
    }
    // The decoder's own seek, not rewind(): the kept tune may have become ready during this read.
    if (code != MPG123_DONE || !loop || wrappedWithoutSound || mpg123_seek(handle_, 0, SEEK_SET) < 0) break;
    positionFrames_ = 0;
    wrappedWithoutSound = true;
  }
  return filled;
}

}  // namespace eng
