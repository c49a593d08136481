#pragma once

#include <cstdint>
#include <optional>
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
  // Tap and Drag stand in a script for the touches they make; the player hands those out instead.
  enum class Kind { TouchBegan, TouchMoved, TouchEnded, Key, Screenshot, Quit, Tap, Drag };
  Kind kind = Kind::Quit;
  uint64_t frame = 0;
  // Touches: fractions of the screen from the bottom-left, kept in double so that a recorded point
  // reads back to exactly the pixel it came from.
  double x = 0;
  double y = 0;
  double toX = 0;           // a drag's last point
  double toY = 0;
  uint64_t dragFrames = 0;  // a drag's length
  eng::KeyCode key = eng::KeyCode::Escape;
  std::string file;  // screenshot
  int line = 0;      // where it came from in the script
};

// A script's lines as events in frame order: one event a line, whatever the line's length in time.
// A tap is began and ended before the same frame; a drag of n frames begins, moves after each of
// its n frames to the next point on the straight line, and ends at its last point. The script ends
// at endFrame (a Quit event is always last).
struct InputScript {
  std::vector<ScriptEvent> events;
  uint64_t endFrame = 0;
};

struct ScriptParse {
  InputScript script;
  std::string error;  // "line N: ..." when a line does not parse
};

ScriptParse parseInputScript(const std::string& text);

// The largest script file read: hours of recorded play, and a bounded amount of memory.
inline constexpr size_t kMaxScriptBytes = 8 * 1024 * 1024;

// Hands out a script's events frame by frame; a drag's moves are made as their frames come.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}
  // The events due before frame `frame` runs, in order; each is handed out once.
  template <class Handler>
  void deliver(uint64_t frame, Handler&& handler) {
    while (next_ < script_.events.size()) {
      const ScriptEvent& line = script_.events[next_];
      if (line.kind == ScriptEvent::Kind::Tap || line.kind == ScriptEvent::Kind::Drag) {
        if (!nextTouch(line, frame, touch_)) return;
        handler(touch_);
        continue;
      }
      if (line.frame > frame) return;
      ++next_;
      handler(line);
    }
  }
  bool finished() const { return next_ >= script_.events.size(); }
  // The frame before which the next event is due; none when the script has ended.
  std::optional<uint64_t> nextEventFrame() const;

 private:
  // The next touch of a tap or drag line into `touch`, when it is due by `frame`.
  bool nextTouch(const ScriptEvent& line, uint64_t frame, ScriptEvent& touch);

  InputScript script_;
  size_t next_ = 0;
  uint64_t step_ = 0;  // of the tap or drag at next_: 0 not begun, 1..n its moves, n + 1 its end
  ScriptEvent touch_;
};

}  // namespace app
