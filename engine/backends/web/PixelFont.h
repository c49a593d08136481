#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Renderer.h"

namespace eng {

// The game's TrueType font read with stb_truetype, measured the way the desktop's SDL_ttf measures
// it (whole-pixel sizes, advances rounded to whole pixels, line metrics rounded up) and rasterised
// crisp: each pixel is either ink or clear, never grey, as a pixel font should be.
class PixelFont {
 public:
  struct Metrics {
    int ascent = 0;    // baseline below the top of a line
    int height = 0;    // ascent plus descent: the rows one line's glyphs may cover
    int lineSkip = 0;  // from one line's top to the next
  };

  // Null when the bytes are not a font stb_truetype can read.
  static std::unique_ptr<PixelFont> fromBytes(std::vector<unsigned char> bytes);
  ~PixelFont();
  PixelFont(const PixelFont&) = delete;
  PixelFont& operator=(const PixelFont&) = delete;

  Metrics metrics(int pixelSize) const;
  // The width of one line of UTF-8 text in whole pixels.
  int lineWidth(std::string_view text, int pixelSize) const;
  // Sets ink pixels of one line to 255 in an 8-bit coverage image of width x height (rows from the
  // top), the line's top-left at (left, top). What falls outside the image is cut off.
  void drawLine(std::string_view text, int pixelSize, uint8_t* pixels, int width, int height, int left,
                int top) const;

 private:
  struct Face;
  explicit PixelFont(std::unique_ptr<Face> face);
  std::unique_ptr<Face> face_;
};

// Fonts are opened at whole pixel sizes, as on the desktop.
int wholePixelSize(float fontSize);
// The size a text request takes in this font: laid out and wrapped at the whole pixel size, then
// brought back to the size asked for, exactly as the desktop's renderer measures.
Size measureText(const PixelFont& font, const TextRequest& request);

// The code points of UTF-8 text; a malformed byte stands for itself (as Latin-1 would read it).
std::vector<uint32_t> decodeUtf8(std::string_view text);

}  // namespace eng
