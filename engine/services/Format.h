#pragma once

#include <cstdarg>
#include <string>

namespace eng {

// printf-style formatting into a std::string, for log lines such as "Hero stats: Maximum health: %f".
std::string formatString(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace eng
