/*
 * Answers the reduced-motion query from a stored flag, so setReducedMotion shows at the next call.
 */
#include "engine/services/FixedSystemPreferences.h"

namespace eng {

bool FixedSystemPreferences::prefersReducedMotion() const { return reducedMotion_; }

}  // namespace eng
