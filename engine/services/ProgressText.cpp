#include "engine/services/ProgressText.h"

#include <cstdio>

namespace eng {

namespace {

constexpr std::string_view kHeader =
    "# progress: one key=value a line, sorted by key; values are signed 32-bit decimal integers.\n"
    "# In keys, '%', '=', spaces and bytes outside printable ASCII are written as %XX.\n";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isWrittenAsItIs(unsigned char byte, bool atStart) {
  return byte >= 0x21 && byte <= 0x7e && byte != '=' && byte != '%' && !(atStart && byte == '#');
}

// The key of a line as stored, or why it cannot be read.
std::optional<std::string> decodeKey(std::string_view text, std::string& key) {
  key.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == ' ' || byte == '\t') return "the key holds a space";
    if (byte < 0x21 || byte > 0x7e) {
      char what[64];
      std::snprintf(what, sizeof what, "the key holds the byte 0x%02x", byte);
      return std::string(what);
    }
    if (byte != '%') {
      key += static_cast<char>(byte);
      continue;
    }
    if (i + 2 >= text.size()) return "the key has a '%' without two hex digits after it";
    const int first = hexDigit(text[i + 1]);
    const int second = hexDigit(text[i + 2]);
    if (first < 0 || second < 0) return "the key has a '%' without two hex digits after it";
    key += static_cast<char>(first * 16 + second);
    i += 2;
  }
  return std::nullopt;
}

// A decimal signed 32-bit integer, or why the text is not one.
std::optional<std::string> decodeValue(std::string_view text, int32_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty()) return "the value is not a decimal integer";
  for (char c : digits) {
    if (c < '0' || c > '9') return "the value is not a decimal integer";
  }
  while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
  if (digits.size() > 10) return "the value is outside the 32-bit range";
  int64_t magnitude = 0;
  for (char c : digits) magnitude = magnitude * 10 + (c - '0');
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return "the value is outside the 32-bit range";
  value = static_cast<int32_t>(signedValue);
  return std::nullopt;
}

enum class LineKind { Blank, Comment, Entry, Unreadable };

// One line without its '\n': an entry (key, value), a blank or comment line, or why it is unreadable.
LineKind readLine(std::string_view line, std::string& key, int32_t& value, std::string& problem) {
  if (line.size() > ProgressText::kMaxLineBytes) {
    problem = "the line is longer than " + std::to_string(ProgressText::kMaxLineBytes) + " bytes";
    return LineKind::Unreadable;
  }
  if (line.find('\0') != std::string_view::npos) {
    problem = "the line holds a NUL byte";
    return LineKind::Unreadable;
  }
  const size_t end = line.find_last_not_of(" \t\r");
  if (end == std::string_view::npos) return LineKind::Blank;
  line = line.substr(0, end + 1);
  if (line[0] == '#') return LineKind::Comment;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    problem = "the line has no '='";
    return LineKind::Unreadable;
  }
  if (equals == 0) {
    problem = "the line has no key before its '='";
    return LineKind::Unreadable;
  }
  if (auto what = decodeKey(line.substr(0, equals), key)) {
    problem = *what;
    return LineKind::Unreadable;
  }
  if (auto what = decodeValue(line.substr(equals + 1), value)) {
    problem = *what;
    return LineKind::Unreadable;
  }
  return LineKind::Entry;
}

}  // namespace

// ---- the text format ----

std::string ProgressText::encodeKey(std::string_view key) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(key.size());
  for (size_t i = 0; i < key.size(); ++i) {
    const auto byte = static_cast<unsigned char>(key[i]);
    if (isWrittenAsItIs(byte, i == 0)) {
      text += static_cast<char>(byte);
    } else {
      text += '%';
      text += kHex[byte >> 4];
      text += kHex[byte & 0xf];
    }
  }
  return text;
}

std::string ProgressText::serialize(const Values& values) {
  std::string text(kHeader);
  for (const auto& [key, value] : values) {
    text += encodeKey(key);
    text += '=';
    text += std::to_string(value);
    text += '\n';
  }
  return text;
}

ProgressText::ParseResult ProgressText::parse(std::string_view text) {
  ParseResult result;
  auto noteProblem = [&result](int line, std::string what) {
    ++result.unreadableLines;
    if (!result.firstProblem) result.firstProblem = Problem{line, std::move(what)};
  };
  if (text.empty()) {
    noteProblem(0, "the file is empty");
    return result;
  }
  std::map<std::string, int> lineOfKey;
  std::string key;
  std::string problem;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    ++lineNumber;
    const size_t newline = text.find('\n', start);
    // The store's own saves end every line in '\n', but a save edited by hand often lacks the last
    // one: a last line without it counts when it reads whole, and is the end of a cut file otherwise.
    const bool lastLineUnended = newline == std::string_view::npos;
    const std::string_view line = text.substr(start, lastLineUnended ? std::string_view::npos : newline - start);
    start = lastLineUnended ? text.size() : newline + 1;
    int32_t value = 0;
    switch (readLine(line, key, value, problem)) {
      case LineKind::Blank:
      case LineKind::Comment:
        break;
      case LineKind::Unreadable:
        noteProblem(lineNumber, lastLineUnended ? "the file ends in the middle of this line (" + problem + ")" : problem);
        break;
      case LineKind::Entry: {
        auto [earlier, isNew] = lineOfKey.try_emplace(key, lineNumber);
        if (!isNew) {
          ++result.repeatedKeys;
          if (!result.firstRepeat) {
            result.firstRepeat = Problem{lineNumber, "the key " + encodeKey(key) + " repeats the one of line " +
                                                         std::to_string(earlier->second)};
          }
          earlier->second = lineNumber;
        }
        result.values[key] = value;
        break;
      }
    }
  }
  return result;
}

}  // namespace eng
