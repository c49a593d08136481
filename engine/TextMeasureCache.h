#pragma once

#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/Renderer.h"

namespace eng {

// The sizes of texts a renderer has already measured: a bar's number, a counter or a floating text
// set again costs a look-up instead of shaping. Cleared when it grows past a bound, so a stream of
// new texts cannot grow it without end; the key buffer is reused, so a look-up allocates nothing
// once it has grown.
class TextMeasureCache {
 public:
  // Whether the font file is part of the key; a renderer that sets every font alike leaves it out.
  enum class Fonts { Differ, AllAlike };

  explicit TextMeasureCache(Fonts fonts = Fonts::Differ) : fonts_(fonts) {}

  template <typename Measure>
  Size measure(const TextRequest& request, Measure&& measureUncached) {
    char numbers[2 * sizeof(float)];
    std::memcpy(numbers, &request.fontSize, sizeof(float));
    std::memcpy(numbers + sizeof(float), &request.dimensions.width, sizeof(float));
    key_.assign(numbers, sizeof numbers);
    if (fonts_ == Fonts::Differ) {
      key_ += request.fontFile;
      key_ += '\x1f';
    }
    key_ += request.text;
    if (auto it = sizes_.find(key_); it != sizes_.end()) return it->second;
    if (sizes_.size() >= kLimit) sizes_.clear();
    Size size = measureUncached(request);
    sizes_.emplace(key_, size);
    return size;
  }

 private:
  static constexpr size_t kLimit = 4096;
  Fonts fonts_;
  std::unordered_map<std::string, Size> sizes_;
  std::string key_;
};

}  // namespace eng
