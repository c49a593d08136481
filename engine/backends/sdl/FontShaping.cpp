#include "engine/backends/sdl/FontShaping.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// The calls SDL_ttf makes to lay out text, under the names it links against, answered for fonts
// without layout tables (see FontShaping.h). What the shaper does for such a font, step by step:
// - the text is read as UTF-8, a malformed byte standing for U+FFFD on its own;
// - each character takes its glyph from the font's character map (a symbol font's map also at
//   U+F000 and up for the first 256), and a character the font lacks takes glyph 0, its missing
//   glyph; but a space the font lacks is drawn as its plain space, as wide as that kind of space is
//   (an em or a part of one, a digit, a full stop), and a non-breaking hyphen as a plain hyphen;
// - each glyph advances by FreeType's advance for it, with the font's load flags (hinted, as SDL_ttf
//   asks), in 64ths of a pixel, with no offsets;
// - an invisible formatting character (a soft hyphen, a joiner, a direction mark, a variation
//   selector ...) becomes a plain space of no width, or goes when the font has no space.
// The game's font has no combining marks, so the shaper's composing and decomposing of accents never
// applies to it. Lines are laid out left to right: the game sets no other direction.

namespace {

// The two records SDL_ttf reads back for each glyph, laid out as it reads them.
struct ShapedGlyph {
  uint32_t glyph = 0;
  uint32_t mask = 0;
  uint32_t cluster = 0;  // the byte of the text its character starts at
  uint32_t unused[2] = {0, 0};
};
struct GlyphPlacement {
  int32_t xAdvance = 0;
  int32_t yAdvance = 0;
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  uint32_t unused = 0;
};
static_assert(sizeof(ShapedGlyph) == 20 && sizeof(GlyphPlacement) == 20, "the layout SDL_ttf reads");

// A font as the shaper sees it: FreeType's face at its size, and its glyphs' advances once asked.
struct ShapingFont {
  FT_Face face = nullptr;
  void (*destroyFace)(void*) = nullptr;
  int loadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING;  // until SDL_ttf sets its own
  bool symbolMap = false;
  std::vector<int32_t> advances;  // by glyph; kUnknownAdvance until asked

  static constexpr int32_t kUnknownAdvance = INT32_MIN;

  bool glyphOf(uint32_t character, uint32_t& glyph) const {
    glyph = FT_Get_Char_Index(face, character);
    if (glyph == 0 && symbolMap && character <= 0xFF) glyph = FT_Get_Char_Index(face, 0xF000 + character);
    return glyph != 0;
  }

  int32_t advanceOf(uint32_t glyph) {
    if (glyph < advances.size() && advances[glyph] != kUnknownAdvance) return advances[glyph];
    FT_Fixed advance = 0;  // 16.16; stays 0 when FreeType cannot load the glyph
    FT_Get_Advance(face, glyph, loadFlags, &advance);
    advance = std::labs(advance);
    // To 64ths of a pixel, rounded, through a float as the shaper does it.
    const int32_t result = static_cast<int32_t>(static_cast<float>(advance) + (1 << 9)) >> 10;
    if (glyph < advances.size()) advances[glyph] = result;
    return result;
  }

  // The font's em in 64ths of a pixel at its size.
  int32_t emWidth() const {
    return static_cast<int32_t>((uint64_t(face->size->metrics.x_scale) * uint64_t(face->units_per_EM) + (1u << 15)) >> 16);
  }

  void forgetAdvances() {
    advances.assign(face && face->num_glyphs > 0 ? size_t(face->num_glyphs) : 0, kUnknownAdvance);
  }
};

// A line of text: its characters as added, then its glyphs once shaped.
struct ShapingLine {
  std::vector<uint32_t> characters;
  std::vector<uint32_t> clusters;
  std::vector<ShapedGlyph> glyphs;
  std::vector<GlyphPlacement> placements;
};

// A malformed sequence stands for U+FFFD and moves on by its first byte alone.
const uint8_t* nextCharacter(const uint8_t* text, const uint8_t* end, uint32_t& character) {
  const uint32_t lead = *text++;
  const ptrdiff_t left = end - text;
  auto tail = [&](ptrdiff_t i) { return uint32_t(text[i]) - 0x80u; };  // <= 0x3F: a continuation byte
  character = 0xFFFD;
  if (lead <= 0x7F) {
    character = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    if (left >= 1 && tail(0) <= 0x3F) {
      character = ((lead & 0x1F) << 6) | tail(0);
      text += 1;
    }
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    if (left >= 2 && tail(0) <= 0x3F && tail(1) <= 0x3F) {
      const uint32_t c = ((lead & 0x0F) << 12) | (tail(0) << 6) | tail(1);
      if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
        character = c;
        text += 2;
      }
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (left >= 3 && tail(0) <= 0x3F && tail(1) <= 0x3F && tail(2) <= 0x3F) {
      const uint32_t c = ((lead & 0x07) << 18) | (tail(0) << 12) | (tail(1) << 6) | tail(2);
      if (c >= 0x10000 && c <= 0x10FFFF) {
        character = c;
        text += 3;
      }
    }
  }
  return text;
}

// Invisible formatting characters (Unicode's default ignorables), less the four Hangul fillers and
// the shorthand format controls, which fonts draw as ordinary glyphs.
struct CharacterRange {
  uint32_t first, last;
};
constexpr CharacterRange kInvisible[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x17B4, 0x17B5}, {0x180B, 0x180F},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF},
    {0xFFF0, 0xFFF8}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool invisible(uint32_t c) {
  for (const CharacterRange& r : kInvisible)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// How wide a space the font lacks is drawn: a share of the em, or as wide as another glyph.
enum class SpaceWidth { None, Plain, Em, EmShare, FourEighteenthsEm, Digit, FullStop, HalfSpace };
struct SpaceKind {
  uint32_t character;
  SpaceWidth width;
  int divisor;  // for EmShare
};
constexpr SpaceKind kSpaces[] = {
    {0x0020, SpaceWidth::Plain, 0},   {0x00A0, SpaceWidth::Plain, 0},   {0x2000, SpaceWidth::EmShare, 2},
    {0x2001, SpaceWidth::Em, 1},      {0x2002, SpaceWidth::EmShare, 2}, {0x2003, SpaceWidth::Em, 1},
    {0x2004, SpaceWidth::EmShare, 3}, {0x2005, SpaceWidth::EmShare, 4}, {0x2006, SpaceWidth::EmShare, 6},
    {0x2007, SpaceWidth::Digit, 0},   {0x2008, SpaceWidth::FullStop, 0}, {0x2009, SpaceWidth::EmShare, 5},
    {0x200A, SpaceWidth::EmShare, 16}, {0x202F, SpaceWidth::HalfSpace, 0}, {0x205F, SpaceWidth::FourEighteenthsEm, 0},
    {0x3000, SpaceWidth::Em, 1},
};

const SpaceKind* spaceKind(uint32_t c) {
  for (const SpaceKind& s : kSpaces)
    if (s.character == c) return &s;
  return nullptr;
}

// The advance of a space the font lacks, drawn with its plain space glyph.
int32_t fallbackSpaceAdvance(ShapingFont& font, const SpaceKind& kind, int32_t plainAdvance) {
  uint32_t glyph = 0;
  switch (kind.width) {
    case SpaceWidth::None:
    case SpaceWidth::Plain:
      return plainAdvance;
    case SpaceWidth::Em:
    case SpaceWidth::EmShare: {
      const int divisor = kind.width == SpaceWidth::Em ? 1 : kind.divisor;
      return (font.emWidth() + divisor / 2) / divisor;
    }
    case SpaceWidth::FourEighteenthsEm:
      return static_cast<int32_t>(int64_t(font.emWidth()) * 4 / 18);
    case SpaceWidth::Digit:
      for (uint32_t digit = '0'; digit <= '9'; ++digit)
        if (font.glyphOf(digit, glyph)) return font.advanceOf(glyph);
      return plainAdvance;
    case SpaceWidth::FullStop:
      if (font.glyphOf('.', glyph) || font.glyphOf(',', glyph)) return font.advanceOf(glyph);
      return plainAdvance;
    case SpaceWidth::HalfSpace:
      return plainAdvance / 2;
  }
  return plainAdvance;
}

void shapeLine(ShapingFont& font, ShapingLine& line) {
  line.glyphs.clear();
  line.placements.clear();
  line.glyphs.reserve(line.characters.size());
  line.placements.reserve(line.characters.size());
  uint32_t space = 0;
  const bool hasSpace = font.glyphOf(0x20, space);
  for (size_t i = 0; i < line.characters.size(); ++i) {
    const uint32_t c = line.characters[i];
    ShapedGlyph shaped;
    shaped.cluster = line.clusters[i];
    GlyphPlacement placement;
    if (invisible(c)) {
      if (!hasSpace) continue;
      shaped.glyph = space;  // no advance
    } else if (font.glyphOf(c, shaped.glyph)) {
      placement.xAdvance = font.advanceOf(shaped.glyph);
    } else if (const SpaceKind* kind = spaceKind(c); kind && hasSpace) {
      shaped.glyph = space;
      placement.xAdvance = fallbackSpaceAdvance(font, *kind, font.advanceOf(space));
    } else if (uint32_t hyphen = 0; c == 0x2011 && font.glyphOf(0x2010, hyphen)) {
      shaped.glyph = hyphen;
      placement.xAdvance = font.advanceOf(hyphen);
    } else {
      shaped.glyph = 0;
      placement.xAdvance = font.advanceOf(0);
    }
    line.glyphs.push_back(shaped);
    line.placements.push_back(placement);
  }
}

uint16_t readU16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t readU32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// Whether the font whose table directory starts at `offset` lists one of the layout tables.
bool directoryHasLayoutTables(const uint8_t* bytes, size_t size, size_t offset) {
  if (offset > size || size - offset < 12) return false;
  const size_t tables = readU16(bytes + offset + 4);
  for (size_t i = 0; i < tables; ++i) {
    const size_t record = offset + 12 + i * 16;
    if (record + 16 > size) return false;
    const uint8_t* tag = bytes + record;
    for (const char* layout : {"GSUB", "GPOS", "kern", "kerx", "morx", "mort"})
      if (std::memcmp(tag, layout, 4) == 0) return true;
  }
  return false;
}

}  // namespace

namespace eng {

bool FontShaping::hasLayoutTables(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < 12) return false;
  if (std::memcmp(bytes, "ttcf", 4) != 0) return directoryHasLayoutTables(bytes, size, 0);
  const size_t fonts = readU32(bytes + 8);
  for (size_t i = 0; i < fonts && 12 + i * 4 + 4 <= size; ++i)
    if (directoryHasLayoutTables(bytes, size, readU32(bytes + 12 + i * 4))) return true;
  return false;
}

}  // namespace eng

// --- the calls SDL_ttf makes ------------------------------------------------------------------------

extern "C" {

ShapingFont* hb_ft_font_create(FT_Face face, void (*destroyFace)(void*)) {
  auto* font = new (std::nothrow) ShapingFont;
  if (!font) return nullptr;
  font->face = face;
  font->destroyFace = destroyFace;
  font->symbolMap = face && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL;
  font->forgetAdvances();
  return font;
}

void hb_ft_font_set_load_flags(ShapingFont* font, int loadFlags) {
  if (!font) return;
  font->loadFlags = loadFlags;
  font->forgetAdvances();
}

// The face's size changed.
void hb_ft_font_changed(ShapingFont* font) {
  if (font) font->forgetAdvances();
}

void hb_font_destroy(ShapingFont* font) {
  if (!font) return;
  if (font->destroyFace) font->destroyFace(font->face);
  delete font;
}

ShapingLine* hb_buffer_create() { return new (std::nothrow) ShapingLine; }

void hb_buffer_destroy(ShapingLine* line) { delete line; }

// Left to right and any script: nothing to keep.
void hb_buffer_set_direction(ShapingLine*, int) {}
void hb_buffer_set_script(ShapingLine*, uint32_t) {}

void hb_buffer_add_utf8(ShapingLine* line, const char* text, int textLength, unsigned int itemOffset, int itemLength) {
  if (!line || !text) return;
  const size_t length = textLength < 0 ? std::strlen(text) : size_t(textLength);
  if (itemOffset > length) return;
  const size_t itemEnd = itemLength < 0 ? length : std::min(length, size_t(itemOffset) + size_t(itemLength));
  const auto* start = reinterpret_cast<const uint8_t*>(text);
  const uint8_t* at = start + itemOffset;
  const uint8_t* end = start + itemEnd;
  while (at < end) {
    uint32_t character = 0;
    const uint8_t* next = nextCharacter(at, end, character);
    line->characters.push_back(character);
    line->clusters.push_back(uint32_t(at - start));
    at = next;
  }
}

void hb_shape(ShapingFont* font, ShapingLine* line, const void*, unsigned int) {
  if (font && line && font->face && font->face->size) shapeLine(*font, *line);
}

ShapedGlyph* hb_buffer_get_glyph_infos(ShapingLine* line, unsigned int* length) {
  static ShapedGlyph none;
  if (length) *length = line ? unsigned(line->glyphs.size()) : 0;
  return line && !line->glyphs.empty() ? line->glyphs.data() : &none;
}

GlyphPlacement* hb_buffer_get_glyph_positions(ShapingLine* line, unsigned int* length) {
  static GlyphPlacement none;
  if (length) *length = line ? unsigned(line->placements.size()) : 0;
  return line && !line->placements.empty() ? line->placements.data() : &none;
}

// Not HarfBuzz: no version of it to report.
void hb_version(unsigned int* major, unsigned int* minor, unsigned int* micro) {
  if (major) *major = 0;
  if (minor) *minor = 0;
  if (micro) *micro = 0;
}

}  // extern "C"
