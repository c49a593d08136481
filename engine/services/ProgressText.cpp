#include "engine/services/ProgressText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace eng {

namespace {

// Saves written before the last line was added began with this line instead of kHeader's first;
// they end after their last value and are read as before.
constexpr std::string_view kHeader =
    "# progress, to its last line \"# end\": one key=value a line, sorted by key; values are signed 32-bit\n"
    "# decimal integers. In keys, '%', '=', spaces and bytes outside printable ASCII are written as %XX.\n";
// The last line of every save written here: a save that begins with kHeader and ends otherwise was
// cut short, even where the cut falls at the end of a line.
constexpr std::string_view kLastLine = "# end\n";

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
  int32_t parsed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, parsed);
  // Digits with anything after them are not a number, however many digits there are.
  if (stop != end || error == std::errc::invalid_argument) return "the value is not a decimal integer";
  if (error == std::errc::result_out_of_range) return "the value is outside the 32-bit range";
  value = parsed;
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
  text += kLastLine;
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
  // Begun as the saves written here begin (or cut inside that beginning), but without their last line.
  const bool writtenHere = text.starts_with(kHeader) || kHeader.starts_with(text);
  const bool endsWhole = text.ends_with(kLastLine) && text.size() >= kHeader.size() + kLastLine.size();
  std::map<std::string, int> lineOfKey;
  std::string key;
  std::string problem;
  int lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    ++lineNumber;
    // A line ends at '\n', at "\r\n", or at a '\r' alone.
    const size_t end = text.find_first_of("\r\n", start);
    const bool lastLineUnended = end == std::string_view::npos;
    const std::string_view line = text.substr(start, lastLineUnended ? std::string_view::npos : end - start);
    if (lastLineUnended) {
      start = text.size();
    } else if (text[end] == '\n') {
      start = end + 1;
    } else if (end + 1 < text.size() && text[end + 1] == '\n') {
      start = end + 2;
    } else {
      start = end + 1;
      if (!result.loneCarriageReturn) result.loneCarriageReturn = Problem{lineNumber, "the line ends in a '\\r' alone"};
    }
    // The saves written here end every line in '\n': a last line without it is where a cut save
    // stops. What it holds is still used when it reads, but it may have been cut short.
    if (lastLineUnended)
      result.cut = Problem{lineNumber, "the file ends in the middle of this line: it was cut short, a value there maybe too"};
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
          int32_t& largest = result.largestOfRepeated.try_emplace(key, result.values[key]).first->second;
          largest = std::max(largest, value);
        }
        result.values[key] = value;
        break;
      }
    }
  }
  if (writtenHere && !endsWhole && !result.cut)
    result.cut = Problem{lineNumber, "the file ends before its last line \"# end\": it was cut short after this line"};
  return result;
}

}  // namespace eng
