#pragma once

#include <vector>

#include "engine/Services.h"

namespace eng {

// A vibration motor for tests, or none at all (the desktop's): lists every buzz asked of it while
// it is available, and ignores them otherwise.
class RecordingVibrator : public Vibrator {
 public:
  explicit RecordingVibrator(bool available = true) : available_(available) {}

  bool available() const override { return available_; }
  void vibrate(int milliseconds) override;

  const std::vector<int>& buzzes() const { return buzzes_; }

 private:
  bool available_;
  std::vector<int> buzzes_;
};

}  // namespace eng
