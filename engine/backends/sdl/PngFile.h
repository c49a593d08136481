#pragma once

#include <string>

struct SDL_Surface;

namespace eng {

// Writes `image` to `path` as a PNG, or says why not. The PNG is made in memory first and then
// written with every write checked, so that a full disk or /dev/full is a failure, never a file
// cut short reported as written.
bool savePngFile(SDL_Surface* image, const std::string& path, std::string* error);

}  // namespace eng
