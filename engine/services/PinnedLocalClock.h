#pragma once

#include <cstdint>

#include "engine/Services.h"

namespace eng {

// A local calendar time that starts where it is told and moves only with the virtual time passed
// to advance: tests and scripts see midnight, month ends and year ends exactly when they arrive.
// The calendar is the proleptic Gregorian one with no time zone changes and no leap seconds.
class PinnedLocalClock : public LocalClock {
 public:
  // Out-of-range fields are carried over (a 32nd of January is the 1st of February).
  explicit PinnedLocalClock(const LocalTime& start);

  LocalTime now() const override;
  double secondsUntilNextSecond() const override;
  // Moves forward by `seconds`; negative or non-finite amounts are ignored. Time is kept in whole
  // nanoseconds, so 60 steps of 1/60 s make (at least) one full second.
  void advance(double seconds) override;

 private:
  int64_t nanosecondsSinceEpoch_;
  // The last amount advanced by and its whole nanoseconds: every frame advances by the same dt.
  double lastSeconds_ = 0;
  int64_t lastNanoseconds_ = 0;
};

}  // namespace eng
