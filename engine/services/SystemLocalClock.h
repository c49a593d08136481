#pragma once

#include "engine/Services.h"

namespace eng {

// The machine's local calendar time; virtual time passed to advance is ignored.
class SystemLocalClock : public LocalClock {
 public:
  LocalTime now() const override;
  double secondsUntilNextSecond() const override;
  void advance(double seconds) override;
};

}  // namespace eng
