#include "engine/TextOutline.h"

#include <algorithm>

namespace eng {

void bakeOutline(const uint8_t* coverage, int width, int height, int rim, Color4B ink, Color4B rimColor,
                 OutlinedRaster& out) {
  rim = std::max(0, rim);
  out.width = width + 2 * rim;
  out.height = height + 2 * rim;
  out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
  if (width <= 0 || height <= 0) return;
  // The coverage the rim's eight copies give a pixel of the grown picture: the largest of theirs.
  auto at = [&](int x, int y) -> int {  // the coverage image's pixel, 0 outside it
    return x >= 0 && y >= 0 && x < width && y < height ? coverage[size_t(y) * size_t(width) + size_t(x)] : 0;
  };
  constexpr int kDirections[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // (x, y) of the grown picture is (x - rim, y - rim) of the coverage image.
      const int cx = x - rim, cy = y - rim;
      int rimCover = 0;
      if (rim > 0)
        for (const auto& d : kDirections) rimCover = std::max(rimCover, at(cx - d[0] * rim, cy - d[1] * rim));
      const int inkA = at(cx, cy) * ink.a / 255;
      const int rimA = rimCover * rimColor.a / 255;
      // The glyphs over the rim, in straight alpha.
      const int outA = inkA + rimA * (255 - inkA) / 255;
      if (outA == 0) continue;
      uint8_t* p = &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4];
      const int rimWeight = rimA * (255 - inkA) / 255;
      p[0] = uint8_t((ink.r * inkA + rimColor.r * rimWeight) / outA);
      p[1] = uint8_t((ink.g * inkA + rimColor.g * rimWeight) / outA);
      p[2] = uint8_t((ink.b * inkA + rimColor.b * rimWeight) / outA);
      p[3] = uint8_t(outA);
    }
  }
}

}  // namespace eng
