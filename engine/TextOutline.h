#pragma once

#include <cstdint>
#include <vector>

#include "engine/Types.h"

namespace eng {

// A text's raster with its rim baked in, so that one quad draws both: the rim is the glyphs' coverage
// moved by `rim` pixels in each of the eight directions (as eight copies of the text drawn around it
// would cover), the glyphs drawn over it in their own colour. The picture is the coverage image grown
// by `rim` pixels on every side; straight (not premultiplied) RGBA bytes, rows from the top.
struct OutlinedRaster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// coverage: width x height bytes (0 clear .. 255 ink), rows from the top. rim <= 0: no rim.
void bakeOutline(const uint8_t* coverage, int width, int height, int rim, Color4B ink, Color4B rimColor,
                 OutlinedRaster& out);

}  // namespace eng
