#include "engine/backends/headless/HeadlessRenderer.h"

#include <gtest/gtest.h>

using namespace eng;

// The renderer keeps the sizes of long texts it has measured (short ones are counted each time): a
// text measured again, or the same text at another size or in another box, must still get its own
// size, on either side of the length that is remembered.
TEST(HeadlessRendererTest, RememberedSizesBelongToTheirTextSizeAndBox) {
  static const char kLong[] = "a paragraph long enough to be remembered rather than counted again every time";
  static const char kLonger[] = "a paragraph long enough to be remembered rather than counted again every time, too";
  struct Case {
    const char* text;
    float fontSize, boxWidth;
  } cases[] = {
      {"12", 20, 0}, {"12", 30, 0}, {"123", 20, 0}, {"two words", 20, 0}, {"two words", 20, 50},
      {"two words", 20, 200}, {"", 20, 0}, {"line\nbreak", 10, 0}, {"12", 20, 0},
      {kLong, 20, 0}, {kLong, 30, 0}, {kLong, 20, 300}, {kLong, 20, 120}, {kLonger, 20, 300}, {kLong, 20, 300},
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

// Text is set as a box of the given width sets it: words kept whole and joined by one space, a
// word too wide for the box on a line of its own, every newline a line of its own. At font size 10
// a glyph is 5 pixels wide and a line 10 high.
TEST(HeadlessRendererTest, TextWrapsAsItsBoxSetsIt) {
  struct Case {
    const char* text;
    float boxWidth;
    float width, height;
  } cases[] = {
      {"", 0, 0, 10},                     // nothing is still one line
      {"a\n", 0, 5, 10},                  // a closing newline opens no line
      {"a\n\nbb", 0, 10, 30},             // an empty line between stays
      {"  two \t  words ", 0, 45, 10},    // blanks collapse to one space
      {"two words", 25, 25, 20},          // five glyphs a line
      {"a b c", 15, 15, 20},              // "a b" fits three exactly
      {"enormously big", 10, 50, 20},     // a long word overflows alone
      {"ab cd", 2, 10, 20},               // a box under one glyph still takes a word a line
      {"h\xc3\xa9llo w\xc3\xb6rld", 25, 25, 20},  // letters, not bytes
      {"h\xc3\xa9llo", 0, 25, 10},               // one word: letters, not bytes
      {"enormously", 10, 50, 10},             // one word wider than its box: one line
      {"a\vb", 0, 15, 10},                     // every blank parts words
      {"\r", 0, 0, 10},                        // blanks alone are an empty line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.boxWidth));
    TextRequest request;
    request.text = c.text;
    request.fontSize = 10;
    request.dimensions = Size(c.boxWidth, 0);
    HeadlessRenderer renderer;
    const Size size = renderer.measureText(request);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}
