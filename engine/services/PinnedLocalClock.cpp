#include "engine/services/PinnedLocalClock.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr int64_t kSecondsPerDay = 86'400;

int64_t floorDiv(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace

PinnedLocalClock::PinnedLocalClock(const LocalTime& start) {
  using namespace std::chrono;
  // Months outside 1..12 carry into the year; days outside the month carry through sys_days.
  const int64_t monthIndex = static_cast<int64_t>(start.year) * 12 + (start.month - 1);
  const int64_t year = floorDiv(monthIndex, 12);
  const int64_t month = monthIndex - year * 12 + 1;
  const sys_days firstOfMonth{std::chrono::year{static_cast<int>(year)} / static_cast<unsigned>(month) / 1};
  const int64_t days = firstOfMonth.time_since_epoch().count() + (start.dayOfMonth - 1);
  const int64_t seconds = days * kSecondsPerDay + static_cast<int64_t>(start.hour) * 3600 +
                          static_cast<int64_t>(start.minute) * 60 + start.second;
  // Saturated at what 64-bit nanoseconds hold (about 1678 to 2262); the --time option only lets
  // in years well inside.
  if (__builtin_mul_overflow(seconds, kNanosecondsPerSecond, &nanosecondsSinceEpoch_))
    nanosecondsSinceEpoch_ = seconds < 0 ? INT64_MIN : INT64_MAX;
}

LocalTime PinnedLocalClock::now() const {
  using namespace std::chrono;
  const int64_t seconds = floorDiv(nanosecondsSinceEpoch_, kNanosecondsPerSecond);
  const int64_t days = floorDiv(seconds, kSecondsPerDay);
  const int64_t secondOfDay = seconds - days * kSecondsPerDay;
  const year_month_day date{sys_days{std::chrono::days{days}}};
  LocalTime time;
  time.year = static_cast<int>(date.year());
  time.month = static_cast<int>(static_cast<unsigned>(date.month()));
  time.dayOfMonth = static_cast<int>(static_cast<unsigned>(date.day()));
  time.hour = static_cast<int>(secondOfDay / 3600);
  time.minute = static_cast<int>(secondOfDay / 60 % 60);
  time.second = static_cast<int>(secondOfDay % 60);
  return time;
}

double PinnedLocalClock::secondsUntilNextSecond() const {
  const int64_t intoSecond = nanosecondsSinceEpoch_ - floorDiv(nanosecondsSinceEpoch_, kNanosecondsPerSecond) * kNanosecondsPerSecond;
  return static_cast<double>(kNanosecondsPerSecond - intoSecond) / static_cast<double>(kNanosecondsPerSecond);
}

void PinnedLocalClock::advance(double seconds) {
  // Rounded up to whole nanoseconds: a frame of 1/60 s is 16'666'667 ns, so a second's worth of
  // frames never falls short of a second. The small allowance keeps amounts that are whole
  // nanoseconds but carry floating-point noise (0.02 s) from gaining one. Every frame advances by
  // the same dt, so that is worked out when the amount changes; the last amount is always a valid one.
  if (seconds != lastSeconds_) [[unlikely]] {
    if (!std::isfinite(seconds) || seconds <= 0) return;
    lastSeconds_ = seconds;
    const double nanoseconds = std::ceil(seconds * static_cast<double>(kNanosecondsPerSecond) - 1e-3);
    // Beyond what the clock holds at all: any step of it ends the clock.
    lastNanoseconds_ = nanoseconds >= static_cast<double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(nanoseconds);
  }
  // The end of what the clock holds, not a wrap into the past.
  if (__builtin_add_overflow(nanosecondsSinceEpoch_, lastNanoseconds_, &nanosecondsSinceEpoch_))
    nanosecondsSinceEpoch_ = INT64_MAX;
}

}  // namespace eng
