/*
 * Keeps the requested durations in call order, dropping those made while unavailable.
 */
#include "engine/services/RecordingVibrator.h"

namespace eng {

void RecordingVibrator::vibrate(int milliseconds) {
  if (available_) buzzes_.push_back(milliseconds);
}

}  // namespace eng
