#pragma once

namespace game {

// The one font every caption is drawn with, and the grid its letters are drawn on: in screen
// pixels, text at a whole multiple of it shows every pixel of every letter as a square of its own
// (and at the half steps between as one or two pixels). Below one grid the font's pixels merge,
// so no caption is drawn smaller.
inline constexpr const char* kGameFont = "fonts/pixel.ttf";
inline constexpr float kGameFontGrid = 8;

}  // namespace game
