#include "engine/services/Format.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {

// Text with only %s, %d and %% in it, as the names of pictures and most labels are: written here
// directly, at a tenth of what vsnprintf takes to parse and write the same.
bool onlyTextAndPlainConversions(const char* fmt) {
  for (const char* p = fmt; *p; ++p)
    if (*p == '%' && *++p != 's' && *p != 'd' && *p != '%') return false;
  return true;
}

std::string formatPlain(const char* fmt, va_list args) {
  std::string text;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      const char* run = p;
      while (p[1] && p[1] != '%') ++p;
      text.append(run, static_cast<size_t>(p - run + 1));
      continue;
    }
    switch (*++p) {
      case 's': {
        const char* value = va_arg(args, const char*);
        text.append(value ? value : "(null)");  // as the C library writes a null string
        break;
      }
      case 'd': {
        char digits[16];
        const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, va_arg(args, int));
        text.append(digits, written.ptr);
        break;
      }
      default: text.push_back('%'); break;
    }
  }
  return text;
}

}  // namespace

std::string formatStringV(const char* fmt, va_list args) {
  if (onlyTextAndPlainConversions(fmt)) return formatPlain(fmt, args);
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
