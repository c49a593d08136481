#include "engine/backends/sdl/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace eng {

namespace {

using Bytes = std::vector<unsigned char>;

Bytes& bytesOf(SDL_RWops* stream) { return *static_cast<Bytes*>(stream->hidden.unknown.data1); }

Sint64 SDLCALL memorySize(SDL_RWops* stream) { return static_cast<Sint64>(bytesOf(stream).size()); }
Sint64 SDLCALL memorySeek(SDL_RWops* stream, Sint64, int) { return static_cast<Sint64>(bytesOf(stream).size()); }
size_t SDLCALL memoryRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t SDLCALL memoryWrite(SDL_RWops* stream, const void* data, size_t size, size_t count) {
  const auto* from = static_cast<const unsigned char*>(data);
  bytesOf(stream).insert(bytesOf(stream).end(), from, from + size * count);
  return count;
}
int SDLCALL memoryClose(SDL_RWops* stream) {
  SDL_FreeRW(stream);
  return 0;
}

bool writeWholeFile(const std::string& path, const Bytes& bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  size_t written = 0;
  int failure = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : ENOSPC;
      break;
    }
    written += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0 && error) *error = std::strerror(failure);
  return failure == 0;
}

}  // namespace

bool savePngFile(SDL_Surface* image, const std::string& path, std::string* error) {
  Bytes png;
  SDL_RWops* stream = SDL_AllocRW();
  if (!stream) {
    if (error) *error = SDL_GetError();
    return false;
  }
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->size = memorySize;
  stream->seek = memorySeek;
  stream->read = memoryRead;
  stream->write = memoryWrite;
  stream->close = memoryClose;
  stream->hidden.unknown.data1 = &png;
  const bool encoded = IMG_SavePNG_RW(image, stream, 1) == 0;
  if (!encoded || png.empty()) {
    if (error) *error = encoded ? "the PNG came out empty" : SDL_GetError();
    return false;
  }
  return writeWholeFile(path, png, error);
}

}  // namespace eng
