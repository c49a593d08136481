#pragma once

#include <optional>

namespace eng {

// SDL's software renderer scales a picture nearest-neighbour with a 16.16 fixed-point step: output
// pixel i of a copy from `length` texels onto `drawn` pixels shows texel
// (step / 2 + i * step) >> 16, step = (length << 16) / drawn, on each axis. When such a copy
// crosses the edge of the output, SDL first scales the whole picture into a temporary surface of
// the drawn size and copies from it the part that shows: for a backdrop wider than the screen that
// is most of a frame's work. A span of texels whose own copy onto the visible pixels picks, pixel
// for pixel, the texels the whole copy picks there draws the same picture without that detour.
struct TexelSpan {
  int first = 0;   // the first texel of the span
  int length = 0;  // how many texels the visible pixels are scaled from
};

// The texel shown at output pixel `pixel` (0 at the copy's first pixel) of a copy of `length`
// texels onto `drawn` pixels, as SDL's nearest scaling picks it.
int nearestTexel(int length, int drawn, int pixel);

// A span for the visible pixels [visibleStart, visibleStart + visibleLength) of a copy of
// `length` texels onto `drawn` pixels whose own copy onto those pixels picks the same texels as
// the whole copy does; none when no such span exists (rare steps that drift apart).
std::optional<TexelSpan> visibleTexels(int length, int drawn, int visibleStart, int visibleLength);

}  // namespace eng
