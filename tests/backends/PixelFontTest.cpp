/*
 * Holds the browser's font engine against SDL_ttf, reached through an offscreen SdlRenderer, and
 * then checks it by itself. Both sides use the same font file: PixelFont gets its bytes, while the
 * renderer gets its path in each request. Measured sizes must be equal, drawn lines are looked at
 * pixel by pixel, and broken UTF-8 and bytes that are no font are fed in last.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/backends/web/PixelFont.h"
#include "engine/services/RecordingLog.h"

using namespace eng;

namespace {

const std::string kFont = std::string(TARNWOLD_ASSET_DIR) + "/fonts/pixel.ttf";

// A file that cannot be opened yields no bytes, and fromBytes answers an empty vector with null,
// so callers must check the result before using it.
std::unique_ptr<PixelFont> gameFont() {
  std::ifstream in(kFont, std::ios::binary);
  return PixelFont::fromBytes(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
}

}  // namespace

// The browser lays the game out with its own font engine: every caption must take the size the
// desktop's SDL_ttf gives it, or panels and buttons would be laid out differently.
TEST(PixelFontTest, MeasuresEveryTextAsTheDesktopDoes) {
  std::unique_ptr<PixelFont> font = gameFont();
  ASSERT_NE(font, nullptr);
  RecordingLog log;
  std::unique_ptr<SdlRenderer> sdl = SdlRenderer::createOffscreen(Size(64, 64), &log);
  ASSERT_NE(sdl, nullptr);
  const std::string texts[] = {
      "Upgrades", "Lvl. 0/na", "Increase all heroes maximum health 100 -> 110", "Req. 150", "0123456789",
      "Best: 12", "WWW iii ...", "A line\nand another, longer line", "", " ",
      "%+-=()[]{}<>/\\|?!@#$^&*_~`'\"", "Caf\xc3\xa9 \xc3\x97 2",
  };
  // The sizes that are not whole show whether both sides turn them into pixels the same way.
  const float fontSizes[] = {7.3f, 9, 12, 16, 17.5f, 24, 31.9f, 48, 80};
  const float boxWidths[] = {0, 60, 150};
  for (const std::string& text : texts)
    for (float fontSize : fontSizes)
      for (float boxWidth : boxWidths) {
        TextRequest request;
        request.fontFile = kFont;
        request.fontSize = fontSize;
        request.text = text;
        request.dimensions = Size(boxWidth, boxWidth > 0 ? 100 : 0);
        Size desktop = sdl->measureText(request);
        Size browser = measureText(*font, request);
        EXPECT_EQ(browser, desktop) << "\"" << text << "\" at " << fontSize << " in a box " << boxWidth << " wide: "
                                    << browser.width << "x" << browser.height << " against " << desktop.width << "x"
                                    << desktop.height;
      }
}

TEST(PixelFontTest, DrawsInkOrNothingNeverGreyAndOnlyInsideTheLine) {
  std::unique_ptr<PixelFont> font = gameFont();
  ASSERT_NE(font, nullptr);
  for (int size : {9, 13, 16, 27}) {
    const std::string text = "Tarnwold 42";
    PixelFont::Metrics metrics = font->metrics(size);
    // Two spare pixels on each side, with the line drawn at (2, 2), give stray ink a place to land
    // where the loop below can see it.
    int width = font->lineWidth(text, size) + 4, height = metrics.lineSkip + 4;
    std::vector<uint8_t> pixels(size_t(width * height), 0);
    font->drawLine(text, size, pixels.data(), width, height, 2, 2);
    int ink = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t p = pixels[size_t(y * width + x)];
        ASSERT_TRUE(p == 0 || p == 255) << "grey " << int(p) << " at size " << size;
        if (!p) continue;
        ++ink;
        EXPECT_TRUE(x >= 2 && x < width - 2 && y >= 2 && y < 2 + metrics.height) << x << "," << y << " at size " << size;
      }
    // The limit grows with the size, in whole numbers: 22 pixels at size 9, 67 at size 27.
    EXPECT_GT(ink, 10 * size / 4) << "size " << size;
  }
  // A line drawn partly outside the image is cut off, not written past it.
  std::vector<uint8_t> small(16, 0);
  font->drawLine("WWWW", 30, small.data(), 4, 4, -10, -10);
}

TEST(PixelFontTest, ReadsMalformedUtf8AsSingleBytesAndRefusesWhatIsNoFont) {
  // The pair c3 a9 is one character: 3 * 64 + 0x29 = 0xe9. In the next two cases the sequence is
  // incomplete, so each byte comes back as its own value and none is dropped.
  EXPECT_EQ(decodeUtf8("a\xc3\xa9z"), (std::vector<uint32_t>{'a', 0xe9, 'z'}));
  EXPECT_EQ(decodeUtf8("\xe2\x82"), (std::vector<uint32_t>{0xe2, 0x82}));  // cut short
  EXPECT_EQ(decodeUtf8("\x80x"), (std::vector<uint32_t>{0x80, 'x'}));      // a stray continuation
  EXPECT_EQ(PixelFont::fromBytes({}), nullptr);
  EXPECT_EQ(PixelFont::fromBytes({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}), nullptr);
}
