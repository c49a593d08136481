#include "engine/backends/sdl/PngFile.h"

#include <SDL.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace eng {

namespace {

using Bytes = std::vector<unsigned char>;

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

// libpng's simplified interface: the message of a failed image, and its memory freed.
std::string failureOf(png_image& image) {
  std::string message = image.message[0] ? image.message : "not a readable PNG";
  png_image_free(&image);
  return message;
}

}  // namespace

SDL_Surface* loadPngFile(const std::string& path, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    if (error) *error = failureOf(image);
    return nullptr;
  }
  image.format = PNG_FORMAT_RGBA;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height), 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = std::string("no memory for its pixels: ") + SDL_GetError();
    png_image_free(&image);
    return nullptr;
  }
  if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
    if (error) *error = failureOf(image);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

bool savePngFile(SDL_Surface* image, const std::string& path, std::string* error) {
  if (!image) {
    if (error) *error = "there is no picture";
    return false;
  }
  // libpng takes packed RGB or RGBA bytes: anything else is converted first.
  const bool alpha = SDL_ISPIXELFORMAT_ALPHA(image->format->format) || image->format->palette;
  const Uint32 layout = alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
  SDL_Surface* packed = image->format->format == layout ? image : SDL_ConvertSurfaceFormat(image, layout, 0);
  if (!packed) {
    if (error) *error = SDL_GetError();
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(packed->w);
  png.height = png_uint_32(packed->h);
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  Bytes bytes;
  png_alloc_size_t size = 0;
  bool encoded = false;
  if (SDL_LockSurface(packed) == 0) {
    // Room for the worst case (stored, not deflated), so that it is compressed once.
    bytes.resize(PNG_IMAGE_PNG_SIZE_MAX(png));
    size = bytes.size();
    encoded = png_image_write_to_memory(&png, bytes.data(), &size, 0, packed->pixels, packed->pitch, nullptr) != 0;
    bytes.resize(encoded ? size : 0);
    SDL_UnlockSurface(packed);
  }
  if (packed != image) SDL_FreeSurface(packed);
  if (!encoded || bytes.empty()) {
    if (error) *error = png.message[0] ? png.message : "the PNG came out empty";
    png_image_free(&png);
    return false;
  }
  return writeWholeFile(path, bytes, error);
}

}  // namespace eng
