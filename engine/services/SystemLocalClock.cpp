#include "engine/services/SystemLocalClock.h"

#include <ctime>

namespace eng {

LocalTime SystemLocalClock::now() const {
  const std::time_t seconds = std::time(nullptr);
  std::tm fields{};
  localtime_r(&seconds, &fields);
  LocalTime time;
  time.year = fields.tm_year + 1900;
  time.month = fields.tm_mon + 1;
  time.dayOfMonth = fields.tm_mday;
  time.hour = fields.tm_hour;
  time.minute = fields.tm_min;
  // A leap second (60) is shown as the last second of its minute.
  time.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
  return time;
}

double SystemLocalClock::secondsUntilNextSecond() const {
  // The coarse clock is the one std::time reads its seconds from on Linux, so its second turns when
  // now()'s does; where there is none (the browser), the precise one.
  timespec t{};
#ifdef CLOCK_REALTIME_COARSE
  if (clock_gettime(CLOCK_REALTIME_COARSE, &t) == 0) return static_cast<double>(1'000'000'000L - t.tv_nsec) / 1e9;
#endif
  if (clock_gettime(CLOCK_REALTIME, &t) != 0) return 0;
  return static_cast<double>(1'000'000'000L - t.tv_nsec) / 1e9;
}

void SystemLocalClock::advance(double) {}

}  // namespace eng
