#pragma once

#include "engine/Services.h"

namespace eng {

// Preferences that do not come from the system: the desktop has no reduced-motion query, and a test
// sets what it needs.
class FixedSystemPreferences : public SystemPreferences {
 public:
  explicit FixedSystemPreferences(bool reducedMotion = false) : reducedMotion_(reducedMotion) {}
  bool prefersReducedMotion() const override;
  void setReducedMotion(bool reduced) { reducedMotion_ = reduced; }

 private:
  bool reducedMotion_;
};

}  // namespace eng
