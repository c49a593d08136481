/*
 * Turns touches and keys into script text. A press waits in press_ until its finger lifts, since
 * only then is it known whether it was a `tap` or a `drag`, while a key is written at once. Before
 * either is written, waitUntil fills the gap since frame_, and finish adds the last wait.
 */
#include "app/InputRecorder.h"

#include <charconv>
#include <cstdio>

#include "app/InputScript.h"

namespace app {

InputRecorder::InputRecorder(eng::Size screen, std::string headerComment) : screen_(screen) {
  if (!headerComment.empty()) text_ = "# " + headerComment + "\n";
}

std::string InputRecorder::number(double value) {
  char buffer[64];
#if defined(__cpp_lib_to_chars)
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
#else
  // A C++ library without the shortest form (the browser build's): 17 digits read back exactly too.
  int length = std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return length > 0 ? std::string(buffer, size_t(length)) : std::string("0");
#endif
}

std::string InputRecorder::point(eng::Vec2 p) const {
  // A side of zero or less counts as 1, so the division stays defined.
  double w = screen_.width > 0 ? screen_.width : 1, h = screen_.height > 0 ? screen_.height : 1;
  return number(double(p.x) / w) + " " + number(double(p.y) / h);
}

void InputRecorder::waitUntil(uint64_t frame) {
  // Script time cannot run backwards, and this test also keeps the unsigned subtraction below from
  // wrapping.
  if (frame <= frame_) return;
  text_ += "wait " + number(double(frame - frame_) * kFrameSeconds) + "\n";
  frame_ = frame;
}

void InputRecorder::touch(uint64_t frame, TouchPhase phase, int id, eng::Vec2 screenPoint) {
  switch (phase) {
    case TouchPhase::Began:
      if (press_) return;  // a second finger: not recorded
      press_ = Press{id, frame, screenPoint, false};
      return;
    case TouchPhase::Moved:
      if (press_ && press_->id == id) press_->moved = true;
      return;
    case TouchPhase::Ended:
      break;
  }
  // Only the finger that opened the press can close it.
  if (!press_ || press_->id != id) return;
  Press press = *press_;
  press_.reset();
  waitUntil(press.beganFrame);
  uint64_t held = frame > press.beganFrame ? frame - press.beganFrame : 0;
  if (held == 0 && !press.moved && screenPoint == press.from) {
    text_ += "tap " + point(screenPoint) + "\n";
  } else {
    text_ += "drag " + point(press.from) + " " + point(screenPoint) + " " + number(double(held) * kFrameSeconds) + "\n";
    // A drag takes up script time itself, so the clock moves past it. For a press from frame 60 to
    // 90, the script waits to 60 and drags for 30 frames; a key at 120 then needs a wait of only
    // 30.
    frame_ = std::max(frame_, press.beganFrame + held);
  }
}

void InputRecorder::key(uint64_t frame, eng::KeyCode key) {
  waitUntil(frame);
  text_ += std::string("key ") + eng::keyName(key) + "\n";
}

std::string InputRecorder::finish(uint64_t endFrame) {
  // A press still held when the session ended never ended for the game either: a script cannot say
  // that, so it is left out.
  if (press_) {
    press_.reset();
    waitUntil(endFrame);
    text_ += "# a press still held at the end is left out\n";
    return text_;
  }
  waitUntil(endFrame);
  return text_;
}

}  // namespace app
