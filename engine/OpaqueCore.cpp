#include "engine/OpaqueCore.h"

namespace eng {

Rect opaqueCore(const uint8_t* rgba, int width, int height, int stride) {
  if (!rgba || width <= 0 || height <= 0) return Rect();
  auto opaque = [&](int x, int y) { return rgba[size_t(y) * size_t(stride) + size_t(x) * 4 + 3] == 255; };
  auto rowOpaque = [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      if (!opaque(x, y)) return false;
    return true;
  };
  auto columnOpaque = [&](int x, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      if (!opaque(x, y)) return false;
    return true;
  };
  int x0 = width / 2, y0 = height / 2;
  if (!opaque(x0, y0)) return Rect();
  int x1 = x0 + 1, y1 = y0 + 1;  // exclusive
  // Each side moves out while the row or column it would take in is opaque: the cost is about the
  // core's area, and a picture with a see-through middle costs one look.
  for (bool grew = true; grew;) {
    grew = false;
    if (y0 > 0 && rowOpaque(y0 - 1, x0, x1)) --y0, grew = true;
    if (y1 < height && rowOpaque(y1, x0, x1)) ++y1, grew = true;
    if (x0 > 0 && columnOpaque(x0 - 1, y0, y1)) --x0, grew = true;
    if (x1 < width && columnOpaque(x1, y0, y1)) ++x1, grew = true;
  }
  return Rect(float(x0), float(y0), float(x1 - x0), float(y1 - y0));
}

}  // namespace eng
