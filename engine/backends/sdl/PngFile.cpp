#include "engine/backends/sdl/PngFile.h"

#include <SDL.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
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

bool readWholeFile(const std::string& path, Bytes& bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) *error = fd < 0 ? std::strerror(errno) : "not a regular file";
    if (fd >= 0) ::close(fd);
    return false;
  }
  bytes.resize(size_t(info.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  bytes.resize(got);
  return true;
}

uint32_t bigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Adds, byte by byte without carries between them, the four bytes of `b` to those of `a`.
uint32_t addBytes(uint32_t a, uint32_t b) { return ((a & 0x7f7f7f7fu) + (b & 0x7f7f7f7fu)) ^ ((a ^ b) & 0x80808080u); }

// The "sub" filter of a row of four-byte pixels: each pixel adds the one to its left. Like every
// filter below it reads `in` and writes `out` forwards, each byte read before its output is
// written: `out` may be `in` itself or lie before it, over bytes already read.
void unfilterSub4(unsigned char* out, const unsigned char* in, size_t length) {
  size_t i = 0;
  uint32_t left = 0;
#if defined(__SSE2__)
  // Four pixels a step: each adds those before it in the step (two shifted adds), then the last
  // pixel of the step before.
  __m128i before = _mm_setzero_si128();
  for (; i + 16 <= length; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
    x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
    x = _mm_add_epi8(x, before);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), x);
    before = _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 3, 3));
  }
  left = uint32_t(_mm_cvtsi128_si32(before));
#endif
  for (; i + 4 <= length; i += 4) {
    uint32_t p;
    std::memcpy(&p, in + i, 4);
    left = addBytes(p, left);
    std::memcpy(out + i, &left, 4);
  }
}

// The "up" filter: each byte adds the one above it, sixteen at a time where SSE2 is there (the
// menu's backdrop has half its rows so).
void unfilterUp(unsigned char* out, const unsigned char* in, const unsigned char* above, size_t length) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= length; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(x, b));
  }
#endif
  for (; i < length; ++i) out[i] = uint8_t(in[i] + above[i]);
}

#if defined(__SSE2__)
// The "Paeth" filter of a row of four-byte pixels with a row above, a pixel at a time, its four
// bytes side by side in 16-bit lanes: the byte left (a), above (b) or above-left (c) that is closest
// to a + b - c, in that order of preference when two are as close. Each pixel waits for the one to
// its left, so the steps that need it are kept few: whether b or c is closer and whether a is at
// least as close as both are decided side by side.
void unfilterPaeth4(unsigned char* out, const unsigned char* in, const unsigned char* above, size_t length) {
  const __m128i zero = _mm_setzero_si128(), bytes = _mm_set1_epi16(0xff);
  auto load = [&](const unsigned char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
  };
  auto magnitude = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  __m128i a = zero, c = zero;
  for (size_t i = 0; i + 4 <= length; i += 4) {
    const __m128i b = load(above + i), x = load(in + i);
    const __m128i towardsB = _mm_sub_epi16(b, c), towardsA = _mm_sub_epi16(a, c);
    const __m128i pa = magnitude(towardsB), pb = magnitude(towardsA), pc = magnitude(_mm_add_epi16(towardsB, towardsA));
    const __m128i cCloser = _mm_cmpgt_epi16(pb, pc);
    const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(cCloser, b), _mm_and_si128(cCloser, c));
    const __m128i notA = _mm_cmpgt_epi16(pa, _mm_min_epi16(pb, pc));
    const __m128i predictor = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
    a = _mm_and_si128(_mm_add_epi16(x, predictor), bytes);
    const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
    std::memcpy(out + i, &packed, 4);
    c = b;
  }
}
#endif

// The AND of a row of RGBA pixels' alphas (255 when every one is opaque), with red and blue swapped
// in place as it goes when asked; four pixels a step where SSE2 is there.
uint8_t alphasOfRow(unsigned char* row, size_t pixels, bool swapRedBlue) {
  size_t i = 0;
  uint32_t all = 0xffffffffu;
#if defined(__SSE2__)
  const __m128i greenAlpha = _mm_set1_epi32(int(0xff00ff00u)), low = _mm_set1_epi32(0xff);
  __m128i alphas = _mm_set1_epi32(-1);
  for (; i + 4 <= pixels; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(row + 4 * i);
    const __m128i p = _mm_loadu_si128(at);
    alphas = _mm_and_si128(alphas, p);
    if (swapRedBlue)
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(p, greenAlpha),
                                        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                                     _mm_slli_epi32(_mm_and_si128(p, low), 16))));
  }
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), alphas);
  all = lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
  for (; i < pixels; ++i) {
    uint32_t p;
    std::memcpy(&p, row + 4 * i, 4);
    all &= p;
    if (!swapRedBlue) continue;
    p = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
    std::memcpy(row + 4 * i, &p, 4);
  }
  return uint8_t(all >> 24);
}

// Undoes one row's PNG filter from `in` into `out` (the same row, or before it: see unfilterSub4);
// `above` is the row before it, already undone (null for the first row). False for a filter type
// that does not exist. The first pixel, which has nothing to its left, is done apart, so that the
// loops over the rest have no tests inside them.
bool unfilterRow(int filter, unsigned char* out, const unsigned char* in, const unsigned char* above, size_t length,
                 size_t pixelBytes) {
  const size_t first = std::min(pixelBytes, length);
  auto copyFirst = [&] {
    for (size_t i = 0; i < first; ++i) out[i] = in[i];
  };
  switch (filter) {
    case 0:
      if (out != in) std::memmove(out, in, length);
      return true;
    case 1:
      if (pixelBytes == 4) {
        unfilterSub4(out, in, length);
        return true;
      }
      copyFirst();
      for (size_t i = pixelBytes; i < length; ++i) out[i] = uint8_t(in[i] + out[i - pixelBytes]);
      return true;
    case 2:
      if (!above) {
        if (out != in) std::memmove(out, in, length);
        return true;
      }
      unfilterUp(out, in, above, length);
      return true;
    case 3:
      if (!above) {
        copyFirst();
        for (size_t i = pixelBytes; i < length; ++i) out[i] = uint8_t(in[i] + out[i - pixelBytes] / 2);
        return true;
      }
      for (size_t i = 0; i < first; ++i) out[i] = uint8_t(in[i] + above[i] / 2);
      for (size_t i = pixelBytes; i < length; ++i) out[i] = uint8_t(in[i] + (out[i - pixelBytes] + above[i]) / 2);
      return true;
    case 4:
      // With no row above, the predictor is the left byte; with nothing to the left, the one above.
      if (!above) {
        copyFirst();
        for (size_t i = pixelBytes; i < length; ++i) out[i] = uint8_t(in[i] + out[i - pixelBytes]);
        return true;
      }
#if defined(__SSE2__)
      if (pixelBytes == 4) {
        unfilterPaeth4(out, in, above, length);
        return true;
      }
#endif
      for (size_t i = 0; i < first; ++i) out[i] = uint8_t(in[i] + above[i]);
      for (size_t i = pixelBytes; i < length; ++i) {
        const int a = out[i - pixelBytes], b = above[i], c = above[i - pixelBytes];
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        out[i] = uint8_t(in[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
      }
      return true;
    default:
      return false;
  }
}

// The PNGs the asset generator writes (8-bit RGB or RGBA, not interlaced, no colour space or
// transparency chunks) decoded in one pass with libdeflate, several times faster than libpng's
// zlib for a large picture. False for anything else, or anything damaged: libpng then reads it
// (and says what is wrong with it), so a picture always comes out the same either way.
bool decodePlainPng(const Bytes& file, PngPixels& out, const PngPixelMemory& memory, bool blueFirstIfOpaque) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (file.size() < 8 + 25 || std::memcmp(file.data(), kSignature, 8) != 0) return false;
  uint32_t width = 0, height = 0;
  size_t channels = 0;
  Bytes compressed;
  bool ended = false;
  for (size_t at = 8; !ended;) {
    if (file.size() - at < 12) return false;
    const uint32_t length = bigEndian32(&file[at]);
    if (length > file.size() - at - 12) return false;
    const unsigned char* type = &file[at + 4];
    const unsigned char* data = type + 4;
    if (libdeflate_crc32(0, type, length + 4) != bigEndian32(data + length)) return false;
    const std::string name(reinterpret_cast<const char*>(type), 4);
    if (at == 8) {
      if (name != "IHDR" || length != 13) return false;
      width = bigEndian32(data);
      height = bigEndian32(data + 4);
      const int depth = data[8], colour = data[9];
      if (width == 0 || height == 0 || width > 16384 || height > 16384 || depth != 8 || (colour != 2 && colour != 6) ||
          data[10] != 0 || data[11] != 0 || data[12] != 0)
        return false;
      channels = colour == 6 ? 4 : 3;
    } else if (name == "IDAT") {
      compressed.insert(compressed.end(), data, data + length);
    } else if (name == "IEND") {
      ended = true;
    } else if (name != "tEXt" && name != "zTXt" && name != "iTXt" && name != "tIME" && name != "pHYs") {
      return false;  // anything that could change the colours is left to libpng
    }
    at += size_t(length) + 12;
  }
  // Inflated, each row is a filter byte and the row's bytes. In a buffer of the decoder's own the
  // rows are undone where they lie and handed on there, a byte of filter type between each and the
  // next: one large buffer, written once and never moved. In the caller's memory they are undone
  // into packed rows from its first byte, each row's output landing before its own input.
  const size_t rowBytes = size_t(width) * channels, filteredBytes = size_t(height) * (rowBytes + 1);
  std::unique_ptr<unsigned char[]> buffer;
  unsigned char* inflated = channels == 4 && memory ? memory(int(width), int(height), filteredBytes) : nullptr;
  const bool packed = inflated != nullptr;
  if (!packed) {
    buffer.reset(new (std::nothrow) unsigned char[filteredBytes]);
    inflated = buffer.get();
  }
  libdeflate_decompressor* inflater = inflated ? libdeflate_alloc_decompressor() : nullptr;
  if (!inflater) return false;
  size_t produced = 0;
  const libdeflate_result result = libdeflate_zlib_decompress(inflater, compressed.data(), compressed.size(),
                                                              inflated, filteredBytes, &produced);
  libdeflate_free_decompressor(inflater);
  if (result != LIBDEFLATE_SUCCESS || produced != filteredBytes) return false;
  const size_t stride = rowBytes + 1;
  const size_t outStride = packed ? rowBytes : stride;
  unsigned char* const firstRow = packed ? inflated : inflated + 1;
  // Packed rows are seen as they come: a row is done once the row under it, which reads it, is
  // undone. Its alphas are checked and, as asked, red and blue swapped while it is in the cache;
  // rows swapped before a pixel that is not opaque are swapped back.
  const bool watch = packed;
  bool opaqueSoFar = watch;
  size_t swapped = 0;  // rows from the first turned blue first
  auto rowDone = [&](size_t y) {
    if (!opaqueSoFar) return;
    opaqueSoFar = alphasOfRow(firstRow + y * outStride, width, blueFirstIfOpaque) == 255;
    if (!blueFirstIfOpaque) return;
    swapped = y + 1;
    if (!opaqueSoFar)
      for (size_t k = 0; k < swapped; ++k) alphasOfRow(firstRow + k * outStride, width, true);
  };
  for (size_t y = 0; y < height; ++y) {
    const unsigned char* in = inflated + y * stride + 1;
    unsigned char* row = firstRow + y * outStride;
    if (!unfilterRow(in[-1], row, in, y > 0 ? row - outStride : nullptr, rowBytes, channels)) return false;
    if (watch && y > 0) rowDone(y - 1);
  }
  if (watch) rowDone(height - 1);
  out.width = int(width);
  out.height = int(height);
  out.everyPixelOpaque = watch && opaqueSoFar;
  out.blueFirst = out.everyPixelOpaque && blueFirstIfOpaque;
  if (channels == 4) {
    out.buffer = std::move(buffer);
    out.rgba = firstRow;
    out.rowPitch = int(outStride);
    return true;
  }
  out.buffer.reset(new (std::nothrow) unsigned char[size_t(width) * height * 4]);
  if (!out.buffer) return false;
  out.rgba = out.buffer.get();
  out.rowPitch = int(width) * 4;
  for (size_t y = 0; y < height; ++y) {
    const unsigned char* from = buffer.get() + y * stride + 1;
    unsigned char* to = out.row(int(y));
    for (size_t x = 0; x < width; ++x) {
      std::memcpy(to + 4 * x, from + 3 * x, 3);
      to[4 * x + 3] = 255;
    }
  }
  return true;
}

// libpng's simplified interface: the message of a failed image, and its memory freed.
std::string failureOf(png_image& image) {
  std::string message = image.message[0] ? image.message : "not a readable PNG";
  png_image_free(&image);
  return message;
}

}  // namespace

bool readPngFile(const std::string& path, PngPixels& out, std::string* error, const PngPixelMemory& memory,
                 bool blueFirstIfOpaque) {
  Bytes file;
  if (!readWholeFile(path, file, error)) return false;
  out.everyPixelOpaque = out.blueFirst = false;
  if (decodePlainPng(file, out, memory, blueFirstIfOpaque)) return true;
  out.everyPixelOpaque = out.blueFirst = false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    if (error) *error = failureOf(image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::unique_ptr<unsigned char[]> rgba(new (std::nothrow) unsigned char[PNG_IMAGE_SIZE(image)]);
  if (!rgba) {
    if (error) *error = "no memory for its pixels";
    png_image_free(&image);
    return false;
  }
  if (!png_image_finish_read(&image, nullptr, rgba.get(), 0, nullptr)) {
    if (error) *error = failureOf(image);
    return false;
  }
  out.width = int(image.width);
  out.height = int(image.height);
  out.buffer = std::move(rgba);
  out.rgba = out.buffer.get();
  out.rowPitch = out.width * 4;
  return true;
}

SDL_Surface* loadPngFile(const std::string& path, std::string* error) {
  PngPixels image;
  if (!readPngFile(path, image, error)) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = std::string("no memory for its pixels: ") + SDL_GetError();
    return nullptr;
  }
  for (int y = 0; y < image.height; ++y)
    std::memcpy(static_cast<unsigned char*>(surface->pixels) + size_t(y) * size_t(surface->pitch), image.row(y),
                size_t(image.width) * 4);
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
