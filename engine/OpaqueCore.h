#pragma once

#include <cstdint>

#include "engine/Types.h"

namespace eng {

// The rectangle around an image's centre every pixel of which is fully opaque, grown from the centre
// as far as it goes (image pixels, origin at the top-left): whatever a draw of it covers there is
// hidden. Empty when the centre itself lets anything through. rgba: straight RGBA bytes, rows of
// `stride` bytes from the top.
Rect opaqueCore(const uint8_t* rgba, int width, int height, int stride);

}  // namespace eng
