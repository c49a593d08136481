#include "engine/backends/sdl/ScaledCopyCut.h"

#include <cstdint>

namespace eng {

namespace {

uint32_t nearestStep(int length, int drawn) { return (uint32_t(length) << 16) / uint32_t(drawn); }

int texelAt(uint32_t step, int pixel) { return int((step / 2 + uint32_t(pixel) * step) >> 16); }

}  // namespace

int nearestTexel(int length, int drawn, int pixel) {
  if (length <= 0 || drawn <= 0) return 0;
  return texelAt(nearestStep(length, drawn), pixel);
}

std::optional<TexelSpan> visibleTexels(int length, int drawn, int visibleStart, int visibleLength) {
  // Sizes SDL itself refuses to scale (over 65535) or cannot step in 32 bits are left to SDL.
  if (length <= 0 || drawn <= 0 || length > 16384 || drawn > 65535 || visibleStart < 0 || visibleLength <= 0 ||
      visibleStart + visibleLength > drawn)
    return std::nullopt;
  const uint32_t step = nearestStep(length, drawn);
  const int first = texelAt(step, visibleStart);
  const int last = texelAt(step, visibleStart + visibleLength - 1);
  // The span must at least reach the last texel shown; a texel or two more can bring a shorter
  // span's step back in phase with the whole copy's.
  for (int spanLength = last - first + 1; spanLength <= last - first + 3 && first + spanLength <= length; ++spanLength) {
    const uint32_t spanStep = nearestStep(spanLength, visibleLength);
    bool same = true;
    for (int i = 0; i < visibleLength && same; ++i)
      same = first + texelAt(spanStep, i) == texelAt(step, visibleStart + i);
    if (same) return TexelSpan{first, spanLength};
  }
  return std::nullopt;
}

}  // namespace eng
