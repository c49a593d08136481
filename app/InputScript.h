#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Touch.h"
#include "engine/Types.h"

namespace app {

// The frame clock of scripts and recordings: every time is a whole number of 1/60 s frames.
inline constexpr double kFrameSeconds = 1.0 / 60.0;
uint64_t secondsToFrames(double seconds);

// One input event on the frame clock: delivered before the frame with that number runs.
struct ScriptEvent {
  enum class Kind { TouchBegan, TouchMoved, TouchEnded, Key, Screenshot, Quit };
  Kind kind = Kind::Quit;
  uint64_t frame = 0;
  // Touches: fractions of the screen from the bottom-left, kept in double so that a recorded point
  // reads back to exactly the pixel it came from.
  double x = 0;
  double y = 0;
  eng::KeyCode key = eng::KeyCode::Escape;
  std::string file;  // screenshot
  int line = 0;      // where it came from in the script
};

// A script turned into events in frame order. A tap is began and ended before the same frame; a
// drag of n frames begins, moves after each of its n frames to the next point on the straight line,
// and ends at its last point. The script ends at endFrame (a Quit event is always last).
struct InputScript {
  std::vector<ScriptEvent> events;
  uint64_t endFrame = 0;
};

struct ScriptParse {
  InputScript script;
  std::string error;  // "line N: ..." when a line does not parse
};

ScriptParse parseInputScript(const std::string& text);

// Hands out a script's events frame by frame.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}
  // The events due before frame `frame` runs, in order; each is handed out once.
  template <class Handler>
  void deliver(uint64_t frame, Handler&& handler) {
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame) handler(script_.events[next_++]);
  }
  bool finished() const { return next_ >= script_.events.size(); }

 private:
  InputScript script_;
  size_t next_ = 0;
};

}  // namespace app
