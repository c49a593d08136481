#include "engine/backends/sdl/Mp3Stream.h"

#include <mpg123.h>

#include <cstdio>

namespace eng {

namespace {

// libmpg123 needs one initialisation per process before its first handle.
bool libraryReady() {
  static const bool ready = mpg123_init() == MPG123_OK;
  return ready;
}

}  // namespace

std::unique_ptr<Mp3Stream> Mp3Stream::open(const std::string& path, int rate, int channels, std::string* error) {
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
  auto fail = [&](const char* reason) -> std::unique_ptr<Mp3Stream> {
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
  return std::unique_ptr<Mp3Stream>(new Mp3Stream(handle, channels));
}

Mp3Stream::~Mp3Stream() {
  mpg123_close(handle_);
  mpg123_delete(handle_);
}

bool Mp3Stream::rewind() { return mpg123_seek(handle_, 0, SEEK_SET) >= 0; }

size_t Mp3Stream::read(int16_t* out, size_t frames, bool loop) {
  const size_t frameBytes = sizeof(int16_t) * size_t(channels_);
  size_t filled = 0;
  bool wrappedWithoutSound = false;  // an end met again before any sample: nothing to loop
  while (filled < frames) {
    size_t done = 0;
    int code = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out + filled * size_t(channels_)),
                           (frames - filled) * frameBytes, &done);
    filled += done / frameBytes;
    if (done > 0) wrappedWithoutSound = false;
    if (code == MPG123_OK || code == MPG123_NEW_FORMAT) {
      if (done == 0 && code == MPG123_OK) break;  // no progress: give up rather than spin
      continue;
    }
    if (code != MPG123_DONE || !loop || wrappedWithoutSound || !rewind()) break;
    wrappedWithoutSound = true;
  }
  return filled;
}

}  // namespace eng
