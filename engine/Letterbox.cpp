/*
 * Scales the screen by the tighter of the two axis ratios and maps points both ways, flipping y.
 * An 800 x 600 screen in 1920 x 1080 gets scale 1.8 and offsetX 240.
 */
#include "engine/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace eng {

Letterbox Letterbox::fit(Size screen, int outputWidth, int outputHeight) {
  Letterbox box;
  box.screen = screen;
  // With no area on either side the defaults stay, and nothing is divided by zero.
  if (screen.width <= 0 || screen.height <= 0 || outputWidth <= 0 || outputHeight <= 0) return box;
  box.scale = std::min(float(outputWidth) / screen.width, float(outputHeight) / screen.height);
  // Whole-pixel offsets keep the bars sharp and the screen's pixels aligned.
  box.offsetX = std::floor((float(outputWidth) - screen.width * box.scale) / 2);
  box.offsetY = std::floor((float(outputHeight) - screen.height * box.scale) / 2);
  return box;
}

Vec2 Letterbox::toOutput(Vec2 p) const {
  return {offsetX + p.x * scale, offsetY + (screen.height - p.y) * scale};
}

Vec2 Letterbox::toScreen(Vec2 p) const {
  if (scale <= 0) return p;
  return {(p.x - offsetX) / scale, screen.height - (p.y - offsetY) / scale};
}

}  // namespace eng
