#pragma once

#include <string>

struct SDL_Surface;

namespace eng {

// Reads the PNG at `path` into a new surface of 8-bit RGBA (SDL_PIXELFORMAT_RGBA32), whatever the
// file's own colour type; null with the reason in `error` when the file cannot be read or decoded.
// The caller frees the surface.
SDL_Surface* loadPngFile(const std::string& path, std::string* error);

// Writes `image` to `path` as a PNG, or says why not: RGB when the surface has no alpha channel,
// RGBA otherwise. The PNG is made in memory first and then written with every write checked, so
// that a full disk or /dev/full is a failure, never a file cut short reported as written.
bool savePngFile(SDL_Surface* image, const std::string& path, std::string* error);

}  // namespace eng
