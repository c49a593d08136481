#pragma once

#include "Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Writers for the three binary formats the game loads. Each returns false (after printing why)
// when the file cannot be written.
bool writePng(const std::string& path, const Canvas& image);
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate);
bool readText(const std::string& path, std::string& out);
bool copyFile(const std::string& from, const std::string& to);
bool makeDirectories(const std::string& path);

} // namespace assetgen
