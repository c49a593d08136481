#pragma once

#include <cstddef>

namespace eng {

// SDL_ttf lays each line of text out through HarfBuzz's shaping calls (a buffer of characters in, a
// glyph and a position for each out). The game's font has no layout tables: no glyph substitutions,
// no positioning, no kerning. For such a font, shaping comes down to each character's glyph from the
// font's character map and its advance from FreeType, left to right, and FontShaping.cpp answers
// those calls that way, as HarfBuzz answers them for this font. The game then links SDL_ttf and
// FreeType into the program and loads neither HarfBuzz nor the libraries it brings (GLib, PCRE2,
// graphite2): fewer libraries to map and fewer symbol look-ups across them at every start.
// FontShapingTest holds the text SDL_ttf draws this way to what SDL_ttf with HarfBuzz draws, pixel
// for pixel, for every character of the font at many sizes.
class FontShaping {
 public:
  // Whether a font file (TrueType or OpenType, or a collection of them) holds tables a full shaper
  // would apply and this one does not (substitutions, positioning, kerning): its text would then
  // differ from the font maker's intent, though it still draws.
  static bool hasLayoutTables(const void* bytes, size_t size);
};

}  // namespace eng
