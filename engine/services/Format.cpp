#include "engine/services/Format.h"

#include <cstdio>

namespace eng {

std::string formatStringV(const char* fmt, va_list args) {
  // One pass for the short lines almost every call makes; a second only for a longer one.
  char line[256];
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(line, sizeof line, fmt, args);
  if (length <= 0) {
    va_end(again);
    return {};
  }
  if (static_cast<size_t>(length) < sizeof line) {
    va_end(again);
    return std::string(line, static_cast<size_t>(length));
  }
  std::string text(static_cast<size_t>(length), '\0');
  // vsnprintf writes the terminating NUL too; std::string keeps room for it past size().
  std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  return text;
}

std::string formatString(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = formatStringV(fmt, args);
  va_end(args);
  return text;
}

}  // namespace eng
