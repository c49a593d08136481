#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Touch.h"
#include "engine/Types.h"

namespace app {

// Writes the input a session gave the game as a script that replays it: times on the frame clock,
// points as fractions of the screen written so that they read back to the same pixel.
//
// One finger is recorded (the first one down). A press that ends before the frame it began in
// becomes `tap` (or a zero-length `drag` when it ended elsewhere); a longer press becomes a `drag`
// from where it began to where it ended over the frames it was held: the way between is replayed
// as a straight line, and keys pressed while it is held follow it.
class InputRecorder {
 public:
  enum class TouchPhase { Began, Moved, Ended };

  InputRecorder(eng::Size screen, std::string headerComment);

  void touch(uint64_t frame, TouchPhase phase, int id, eng::Vec2 screenPoint);
  void key(uint64_t frame, eng::KeyCode key);
  // The whole script, up to the frame the session ended at.
  std::string finish(uint64_t endFrame);

  // Shortest decimal text that reads back to the same double.
  static std::string number(double value);

 private:
  struct Press {
    int id = 0;
    uint64_t beganFrame = 0;
    eng::Vec2 from;
    bool moved = false;
  };
  void waitUntil(uint64_t frame);
  std::string point(eng::Vec2 screenPoint) const;

  eng::Size screen_;
  std::string text_;
  uint64_t frame_ = 0;  // where the script written so far ends
  std::optional<Press> press_;
};

}  // namespace app
