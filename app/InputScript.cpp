/*
 * Parses script text into events stamped with absolute frames, and plays taps and drags back as
 * single touch steps. The parser keeps a running frame that waits and drags push forward, stops at
 * the first bad line and closes a good script with a Quit event. The player keeps its place in
 * next_, the current event, and step_, the position inside a tap or drag. nextEventFrame tells
 * when the next step is due, and nextTouch produces it and moves on.
 */
#include "app/InputScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <sstream>

namespace app {

uint64_t secondsToFrames(double seconds) {
  // Written as a negated test so that NaN gives 0 as well.
  if (!(seconds > 0)) return 0;
  // Rounding to the nearest frame absorbs floating-point error, so a whole number of frames
  // written as seconds comes back as the same number.
  return static_cast<uint64_t>(std::llround(seconds / kFrameSeconds));
}

namespace {

constexpr double kMaxSeconds = 1e7;  // more than a hundred days of play

// Why a token is not a usable number, or nullptr when it is one. A number too small for a normal
// double (1e-320) is still that number; one too large for any double is out of range.
const char* numberProblem(const std::string& token, double& out) {
  // strtod would stop at once on an empty string and pass the end test below as 0.
  if (token.empty()) return "is not a number";
  // strtod rather than std::from_chars: the web build's C++ library has no floating-point from_chars.
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(token.c_str(), &end);
  // Infinity without ERANGE was spelled out, as in "inf", and is no number; infinity with ERANGE
  // is an overflow such as 1e999, which the next test reports.
  if (*end != '\0' || std::isnan(value) || (std::isinf(value) && errno != ERANGE)) return "is not a number";
  if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) >= 1)) return "is out of range";
  out = value;
  return nullptr;
}

bool parseSeconds(const std::string& token, double& out) {
  // out may already be written when the range test fails, so callers must go by the result.
  return numberProblem(token, out) == nullptr && out >= 0 && out <= kMaxSeconds;
}

// The shape of each line, for the error message.
struct LineShape {
  const char* command;
  size_t arguments;
  const char* usage;
};
constexpr LineShape kShapes[] = {
    {"wait", 1, "wait SECONDS"},
    {"tap", 2, "tap X Y"},
    {"drag", 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"screenshot", 1, "screenshot FILE.png"},
    {"key", 1, "key NAME"},
    {"quit", 0, "quit"},
};

}  // namespace

ScriptParse parseInputScript(const std::string& text) {
  ScriptParse result;
  InputScript& script = result.script;
  uint64_t frame = 0;
  bool quit = false;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // The result keeps the events parsed before the bad line, so a caller must look at error first.
  auto fail = [&](const std::string& why) {
    result.error = "line " + std::to_string(number) + ": " + why;
    return result;
  };
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    // A comment needs a line of its own: `wait 1 # note` has too many words and fails the count
    // below.
    if (tokens.empty() || tokens[0][0] == '#') continue;
    const LineShape* shape = nullptr;
    for (const LineShape& s : kShapes)
      if (tokens[0] == s.command) shape = &s;
    if (!shape) return fail("unknown command '" + tokens[0] + "' (expected wait, tap, drag, screenshot, key or quit)");
    // This count is what makes the token indexes below valid.
    if (tokens.size() != shape->arguments + 1) return fail(std::string("expected '") + shape->usage + "'");
    if (quit) continue;  // nothing after a quit runs, but every line must still make sense

    ScriptEvent event;
    event.line = number;
    // The start frame, taken before the line adds its own duration. After a wait of 60 frames, a
    // drag of 30 starts at 60 and the key after it at 90.
    event.frame = frame;
    const std::string& command = tokens[0];
    if (command == "wait") {
      double seconds = 0;
      if (!parseSeconds(tokens[1], seconds)) return fail("'" + tokens[1] + "' is not a number of seconds");
      frame += secondsToFrames(seconds);
    } else if (command == "tap" || command == "drag") {
      double v[5] = {0, 0, 0, 0, 0};
      for (size_t i = 1; i < tokens.size(); ++i)
        if (const char* problem = numberProblem(tokens[i], v[i - 1]))
          return fail("'" + tokens[i] + "' " + problem);
      event.x = v[0];
      event.y = v[1];
      event.kind = ScriptEvent::Kind::Tap;
      if (command == "drag") {
        if (v[4] < 0 || v[4] > kMaxSeconds) return fail("'" + tokens[5] + "' is not a number of seconds");
        event.kind = ScriptEvent::Kind::Drag;
        event.toX = v[2];
        event.toY = v[3];
        event.dragFrames = secondsToFrames(v[4]);
        frame += event.dragFrames;
      }
      script.events.push_back(event);
    } else if (command == "screenshot") {
      const std::string& file = tokens[1];
      // Five characters is the least that leaves a name before ".png".
      if (file.size() < 5 || file.compare(file.size() - 4, 4, ".png") != 0)
        return fail("'" + file + "' is not a .png file name");
      event.kind = ScriptEvent::Kind::Screenshot;
      event.file = file;
      script.events.push_back(event);
    } else if (command == "key") {
      if (!eng::parseKeyName(tokens[1], event.key))
        return fail("unknown key '" + tokens[1] + "' (Left, Up, Right, 1, 2, 3, Escape, Return, P, F11)");
      event.kind = ScriptEvent::Kind::Key;
      script.events.push_back(event);
    } else {
      quit = true;
    }
  }
  // Added whether or not the script says `quit`, so an empty text still gives one event, a Quit at
  // frame 0.
  ScriptEvent end;
  end.kind = ScriptEvent::Kind::Quit;
  end.frame = frame;
  end.line = number;
  script.events.push_back(end);
  script.endFrame = frame;
  return result;
}

std::optional<uint64_t> ScriptPlayer::nextEventFrame() const {
  if (finished()) return std::nullopt;
  const ScriptEvent& line = script_.events[next_];
  const uint64_t frames = line.kind == ScriptEvent::Kind::Drag ? line.dragFrames : 0;
  const bool touch = line.kind == ScriptEvent::Kind::Tap || line.kind == ScriptEvent::Kind::Drag;
  // Must match the due frame in nextTouch. The cap puts the release, step frames + 1, on the same
  // frame as the last move.
  return touch ? line.frame + std::min(step_, frames) : line.frame;
}

// Gives at most one step per call and false when none is due by this frame, so one frame can need
// several calls. A drag of 3 frames from frame 10 begins at 10, moves at 11, 12 and 13, and ends
// at 13. A tap has no moves: it begins and ends on one frame.
bool ScriptPlayer::nextTouch(const ScriptEvent& line, uint64_t frame, ScriptEvent& touch) {
  const uint64_t frames = line.kind == ScriptEvent::Kind::Drag ? line.dragFrames : 0;
  const uint64_t due = line.frame + std::min(step_, frames);
  if (due > frame) return false;
  touch = line;
  touch.frame = due;
  if (step_ == 0) {
    touch.kind = ScriptEvent::Kind::TouchBegan;
  } else if (step_ <= frames) {
    // step_ is at least 1 here and no more than frames, so the divisor is never zero and the last
    // move lands on the end point.
    const double t = double(step_) / double(frames);
    touch.kind = ScriptEvent::Kind::TouchMoved;
    touch.x = line.x + (line.toX - line.x) * t;
    touch.y = line.y + (line.toY - line.y) * t;
  } else {
    touch.kind = ScriptEvent::Kind::TouchEnded;
    if (line.kind == ScriptEvent::Kind::Drag) {
      touch.x = line.toX;
      touch.y = line.toY;
    }
  }
  if (step_ > frames) {
    // The release was the last step, so the next event starts again from step 0.
    step_ = 0;
    ++next_;
  } else {
    ++step_;
  }
  return true;
}

}  // namespace app
