#pragma once

#include "engine/Types.h"

namespace eng {

// Where the engine's screen lands in the output: a uniform scale and an offset in output pixels.
// The screen keeps its size when the window changes; what is left over becomes bars.
struct Letterbox {
  Size screen;          // the director's screen, engine pixels
  float scale = 1;      // output pixels per engine pixel
  float offsetX = 0;    // left edge of the screen in output pixels
  float offsetY = 0;    // top edge of the screen in output pixels

  // The largest uniformly scaled copy of the screen that fits the output, centred.
  static Letterbox fit(Size screen, int outputWidth, int outputHeight);
  // Engine point (bottom-left origin, y up) to output pixels (top-left origin, y down), and back.
  Vec2 toOutput(Vec2 screenPoint) const;
  Vec2 toScreen(Vec2 outputPoint) const;
};

}  // namespace eng
