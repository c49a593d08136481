#include "engine/services/Format.h"

#include <cstdio>

namespace eng {

std::string formatStringV(const char* fmt, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, measure);
  va_end(measure);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  // vsnprintf writes the terminating NUL too; std::string keeps room for it past size().
  std::vsnprintf(text.data(), text.size() + 1, fmt, args);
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
