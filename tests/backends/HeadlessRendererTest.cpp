#include "engine/backends/headless/HeadlessRenderer.h"

#include <gtest/gtest.h>

using namespace eng;

// The renderer keeps the sizes it has measured: a text measured again, or the same text at another
// size or in another box, must still get its own size.
TEST(HeadlessRendererTest, RememberedSizesBelongToTheirTextSizeAndBox) {
  struct Case {
    const char* text;
    float fontSize, boxWidth;
  } cases[] = {
      {"12", 20, 0}, {"12", 30, 0}, {"123", 20, 0}, {"two words", 20, 0}, {"two words", 20, 50},
      {"two words", 20, 200}, {"", 20, 0}, {"line\nbreak", 10, 0}, {"12", 20, 0},
  };
  HeadlessRenderer remembering;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.fontSize) + " in " + std::to_string(c.boxWidth));
    TextRequest request;
    request.text = c.text;
    request.fontSize = c.fontSize;
    request.dimensions = Size(c.boxWidth, 0);
    HeadlessRenderer fresh;
    Size expected = fresh.measureText(request), first = remembering.measureText(request);
    Size again = remembering.measureText(request);
    EXPECT_EQ(first.width, expected.width);
    EXPECT_EQ(first.height, expected.height);
    EXPECT_EQ(again.width, expected.width);
    EXPECT_EQ(again.height, expected.height);
  }
}
