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

void SystemLocalClock::advance(double) {}

}  // namespace eng
