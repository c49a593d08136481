/*
 * Measures and rasterises lines of text with stb_truetype. fromBytes reads the font once;
 * measureText wraps a request with lineWidth and takes the line step from metrics, while drawLine
 * paints a single line into a coverage image. Both lineWidth and drawLine decode with decodeUtf8
 * and round advances glyph by glyph, and the two must stay alike or drawn text will not fill the
 * width that was measured for it.
 */
#include "engine/backends/web/PixelFont.h"

#include <algorithm>
#include <cmath>

#include "engine/TextWrap.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace eng {

// stbtt_fontinfo keeps a pointer into the font data, so bytes must stay unchanged for as long as
// info is used. The scratch buffer is mutable because drawLine is const, which also means that one
// font cannot draw on two threads at once.
struct PixelFont::Face {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
  int unitsPerEm = 1000;
  int ascender = 0, descender = 0, lineGap = 0;
  mutable std::vector<uint8_t> glyphScratch;
};

namespace {

// The font's units at a pixel size, rounded up to whole pixels.
int ceilPixels(int units, int unitsPerEm, int pixelSize) {
  // The small subtraction keeps floating-point noise from pushing a whole result up a pixel: 800
  // units of 1000 at 20 pixels stay 16, while 810 units give 16.2 and so 17.
  return int(std::ceil(double(units) * pixelSize / unitsPerEm - 1e-9));
}

}  // namespace

int wholePixelSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

Size measureText(const PixelFont& font, const TextRequest& request) {
  int px = wholePixelSize(request.fontSize);
  // A size of 12.5 is laid out at 13, so ratio is about 0.96; a wrap width of 100 becomes 104 at
  // the layout size, and the result is scaled back by the same ratio.
  float ratio = request.fontSize / float(px);
  WrappedText lines = wrapText(request.text, request.dimensions.width / ratio,
                               [&](const std::string& s) { return font.lineWidth(s, px); });
  int height = font.metrics(px).lineSkip * int(lines.lines.size());
  return Size(float(lines.width) * ratio, float(height) * ratio);
}

std::vector<uint32_t> decodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    size_t extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xC0 && lead < 0xE0 ? 1 : 0;
    // The mask keeps the lead byte's payload: five bits for one following byte, four for two,
    // three for three. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    uint32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
    bool ok = lead < 0x80 || extra > 0;
    for (size_t k = 1; ok && k <= extra; ++k) {
      if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    if (!ok) {
      // One byte is consumed even when the sequence failed later on, so the bytes after it are
      // tried again as leads of their own.
      out.push_back(lead);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::unique_ptr<PixelFont> PixelFont::fromBytes(std::vector<unsigned char> bytes) {
  auto face = std::make_unique<Face>();
  face->bytes = std::move(bytes);
  if (face->bytes.empty()) return nullptr;
  int offset = stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) return nullptr;
  // The horizontal header's metrics, as the desktop's text engine reads them.
  stbtt_GetFontVMetrics(&face->info, &face->ascender, &face->descender, &face->lineGap);
  // The scale that makes one em one pixel is 1 / unitsPerEm, so its inverse recovers the font's
  // own number of units.
  float scale = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
  face->unitsPerEm = scale > 0 ? int(std::lround(1.0 / scale)) : 1000;
  return std::unique_ptr<PixelFont>(new PixelFont(std::move(face)));
}

PixelFont::PixelFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
PixelFont::~PixelFont() = default;

PixelFont::Metrics PixelFont::metrics(int pixelSize) const {
  const Face& f = *face_;
  Metrics m;
  m.ascent = ceilPixels(f.ascender, f.unitsPerEm, pixelSize);
  m.height = ceilPixels(f.ascender - f.descender, f.unitsPerEm, pixelSize);
  m.lineSkip = ceilPixels(f.ascender - f.descender + f.lineGap, f.unitsPerEm, pixelSize);
  return m;
}

int PixelFont::lineWidth(std::string_view text, int pixelSize) const {
  const Face& f = *face_;
  int width = 0;
  for (uint32_t cp : decodeUtf8(text)) {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f.info, int(cp), &advance, &lsb);
    // Rounded before adding: three advances of 5.4 pixels make 15, not 16.
    width += int(std::lround(double(advance) * pixelSize / f.unitsPerEm));
  }
  return width;
}

void PixelFont::drawLine(std::string_view text, int pixelSize, uint8_t* pixels, int width, int height, int left,
                         int top) const {
  const Face& f = *face_;
  float scale = stbtt_ScaleForMappingEmToPixels(&f.info, float(pixelSize));
  int baseline = top + metrics(pixelSize).ascent;
  int pen = left;
  for (uint32_t cp : decodeUtf8(text)) {
    int glyph = stbtt_FindGlyphIndex(&f.info, int(cp));
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, glyph, &advance, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    // A blank glyph such as a space has an empty box: there is nothing to rasterise, but the pen
    // below still moves on.
    if (gw > 0 && gh > 0) {
      f.glyphScratch.assign(size_t(gw) * size_t(gh), 0);
      stbtt_MakeGlyphBitmap(&f.info, f.glyphScratch.data(), gw, gh, gw, scale, scale, glyph);
      for (int y = 0; y < gh; ++y) {
        // y0 counts downwards from the baseline, so it is negative for the part of a glyph that
        // stands above it.
        int row = baseline + y0 + y;
        if (row < 0 || row >= height) continue;
        for (int x = 0; x < gw; ++x) {
          int column = pen + x0 + x;
          if (column < 0 || column >= width) continue;
          // Half covered or more is ink: no grey fringe.
          if (f.glyphScratch[size_t(y) * size_t(gw) + size_t(x)] >= 128) pixels[size_t(row) * size_t(width) + size_t(column)] = 255;
        }
      }
    }
    pen += int(std::lround(double(advance) * pixelSize / f.unitsPerEm));
  }
}

}  // namespace eng
