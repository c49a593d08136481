#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct SDL_Surface;

namespace eng {

// A picture's pixels as 8-bit RGBA, rows from the top, each `pitch` bytes after the one before (a
// row may be followed by a byte the decoder left there).
struct PngPixels {
  std::unique_ptr<unsigned char[]> buffer;  // holds the rows
  unsigned char* rgba = nullptr;            // the first row
  int width = 0, height = 0;
  int rowPitch = 0;
  // Set when the decoder saw every pixel as it went (pixels decoded into the caller's memory):
  // every alpha is 255, and the rows were then turned blue, green, red, alpha as the caller asked.
  bool everyPixelOpaque = false;
  bool blueFirst = false;
  int pitch() const { return rowPitch; }
  unsigned char* row(int y) const { return rgba + size_t(y) * size_t(rowPitch); }
};

// Memory for a picture's pixels, asked for by readPngFile once it knows the size of a plain RGBA
// PNG: at least `bytes` bytes (the rows as inflated, each after its filter byte), or null for a
// buffer of the decoder's own. The pixels then come out there as packed rows from its first byte
// (PngPixels::buffer empty, rgba that memory, pitch width * 4). A PNG it cannot decode that way
// after all goes to a buffer of the decoder's own, whatever the memory holds by then.
using PngPixelMemory = std::function<unsigned char*(int width, int height, size_t bytes)>;

// Reads the PNG at `path`, whatever its own colour type, or says why not.
// With `blueFirstIfOpaque`, a picture decoded into the caller's memory whose every pixel turns out
// opaque comes out with red and blue swapped (PngPixels::blueFirst), each row while it is still in
// the cache; any other stays RGBA.
bool readPngFile(const std::string& path, PngPixels& out, std::string* error, const PngPixelMemory& memory = {},
                 bool blueFirstIfOpaque = false);

// The same into a new surface of SDL_PIXELFORMAT_RGBA32; null with the reason in `error` when the
// file cannot be read or decoded. The caller frees the surface.
SDL_Surface* loadPngFile(const std::string& path, std::string* error);

// Writes `image` to `path` as a PNG, or says why not: RGB when the surface has no alpha channel,
// RGBA otherwise. The PNG is made in memory first and then written with every write checked, so
// that a full disk or /dev/full is a failure, never a file cut short reported as written.
bool savePngFile(SDL_Surface* image, const std::string& path, std::string* error);

}  // namespace eng
