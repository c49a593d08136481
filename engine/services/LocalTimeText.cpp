/*
 * Turns local time text into calendar fields and back. Parsing first compares the text with a
 * fixed pattern, so the digits can then be read at fixed offsets, and next tests the year, the day
 * and the time of day in that order. The first failed test supplies the error; the time is set
 * only when they all pass.
 */
#include "engine/services/LocalTimeText.h"

#include <chrono>

#include "engine/services/Format.h"

namespace eng {

namespace {

constexpr std::string_view kShape = "YYYY-MM-DDTHH:MM:SS";

// The number written at text[start, start + length), all digits (checked by the caller).
int digitsAt(std::string_view text, size_t start, size_t length) {
  int value = 0;
  for (size_t i = start; i < start + length; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

bool hasShape(std::string_view text) {
  if (text.size() != kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    // The pattern's capitals stand for digits, except T, which must match itself as '-' and ':'
    // do.
    const bool wantsDigit = kShape[i] >= 'A' && kShape[i] <= 'Z' && kShape[i] != 'T';
    const bool isDigit = text[i] >= '0' && text[i] <= '9';
    if (wantsDigit ? !isDigit : text[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace

LocalTimeParse parseLocalTime(std::string_view text) {
  LocalTimeParse result;
  if (!hasShape(text)) {
    result.error = "expected a local time as YYYY-MM-DDTHH:MM:SS, got \"" + std::string(text) + "\"";
    return result;
  }
  LocalTime time;
  time.year = digitsAt(text, 0, 4);
  time.month = digitsAt(text, 5, 2);
  time.dayOfMonth = digitsAt(text, 8, 2);
  time.hour = digitsAt(text, 11, 2);
  time.minute = digitsAt(text, 14, 2);
  time.second = digitsAt(text, 17, 2);
  // Building the date accepts even a month of 13; ok() rejects that below, as it does 2026-02-30
  // but not 2028-02-29.
  const std::chrono::year_month_day date{std::chrono::year{time.year},
                                         std::chrono::month{static_cast<unsigned>(time.month)},
                                         std::chrono::day{static_cast<unsigned>(time.dayOfMonth)}};
  if (time.year < kFirstPinnableYear || time.year > kLastPinnableYear) {
    result.error = "the year must be from " + std::to_string(kFirstPinnableYear) + " to " +
                   std::to_string(kLastPinnableYear) + ", got " + std::string(text.substr(0, 4));
  } else if (!date.ok()) {
    result.error = "there is no such day as " + std::string(text.substr(0, 10));
  } else if (time.hour > 23 || time.minute > 59 || time.second > 59) {
    result.error = "there is no such time of day as " + std::string(text.substr(11));
  } else {
    result.time = time;
  }
  return result;
}

// Zero padding gives the fields the widths the parser's offsets rely on: hour 9 is written as 09.
std::string formatLocalTime(const LocalTime& time) {
  return formatString("%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month, time.dayOfMonth, time.hour,
                      time.minute, time.second);
}

}  // namespace eng
