#include "engine/backends/headless/HeadlessRenderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace eng {

// The header is read with one plain read: a buffered stream would set up (and free) a buffer of
// its own for 24 bytes, once for every picture a run shows for the first time.
bool HeadlessRenderer::readPngSize(const std::string& path, int& width, int& height) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  unsigned char header[24];
  size_t n = 0;
  while (n < sizeof header) {
    const ssize_t got = ::read(file, header + n, sizeof header - n);
    if (got <= 0) break;  // an error or the end: a short header is refused below
    n += static_cast<size_t>(got);
  }
  ::close(file);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n < sizeof header || std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
    return false;
  auto be32 = [](const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  };
  uint32_t w = be32(header + 16), h = be32(header + 20);
  if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool HeadlessRenderer::loadImage(const std::string& path, ImageInfo& out) {
  int w = 0, h = 0;
  if (!readPngSize(path, w, h)) return false;
  out.id = ++imagesLoaded_;
  out.width = w;
  out.height = h;
  return true;
}

namespace {
// UTF-8 characters in [begin, end) (a glyph each in the fixed-width font).
size_t glyphCount(const char* begin, const char* end) {
  return static_cast<size_t>(std::count_if(begin, end, [](char c) { return (c & 0xC0) != 0x80; }));
}

// What separates words inside a paragraph (the classic locale's blanks).
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

// Words are kept whole and joined by one space; a line takes the next word while it still fits
// the box, and a word wider than the box stands on a line of its own. Counted in place: texts set
// every frame (a bar's number, the clock) must not allocate to be measured.
HeadlessRenderer::WrappedSize HeadlessRenderer::wrappedSize(const std::string& text, float fontSize, float boxWidth) {
  WrappedSize size;
  // Most texts are one word (a number, a counter): one line of its glyphs, whatever the box. Only
  // when a blank or a line break turns up are the words and lines worked out.
  size_t glyphs = 0;
  bool oneWord = true;
  for (const char c : text) {
    if (c == ' ' || (c >= '\t' && c <= '\r')) {  // the blanks and the line break
      oneWord = false;
      break;
    }
    glyphs += (c & 0xC0) != 0x80;
  }
  if (oneWord) {
    size.widestGlyphs = glyphs;
    size.lines = 1;
    return size;
  }
  const float advance = fontSize * kGlyphAdvance;
  const size_t perLine =
      boxWidth > 0 && advance > 0 ? std::max<size_t>(1, static_cast<size_t>(boxWidth / advance)) : SIZE_MAX;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {  // a paragraph a round; a closing newline opens no empty one
    const char* const paragraphEnd = std::find(p, end, '\n');
    bool lineEmpty = true;
    size_t lineGlyphs = 0;
    while (true) {
      while (p < paragraphEnd && isBlank(*p)) ++p;
      if (p == paragraphEnd) break;
      const char* const wordBegin = p;
      while (p < paragraphEnd && !isBlank(*p)) ++p;
      const size_t wordGlyphs = glyphCount(wordBegin, p);
      if (lineEmpty) {
        lineGlyphs = wordGlyphs;
        lineEmpty = false;
      } else if (lineGlyphs + 1 + wordGlyphs <= perLine) {
        lineGlyphs += 1 + wordGlyphs;
      } else {
        size.widestGlyphs = std::max(size.widestGlyphs, lineGlyphs);
        ++size.lines;
        lineGlyphs = wordGlyphs;
      }
    }
    size.widestGlyphs = std::max(size.widestGlyphs, lineGlyphs);
    ++size.lines;
    p = paragraphEnd == end ? end : paragraphEnd + 1;
  }
  if (size.lines == 0) size.lines = 1;
  return size;
}

Size HeadlessRenderer::measureText(const TextRequest& request) {
  // A short text (a bar's number, a counter) is counted in one pass without allocating, which costs
  // less than hashing it and, the first time, keeping it; long texts are remembered.
  if (request.text.size() <= kMeasuredDirectlyUpTo) return measureUncached(request);
  return measured_.measure(request, [](const TextRequest& r) { return measureUncached(r); });
}

Size HeadlessRenderer::measureUncached(const TextRequest& request) {
  const WrappedSize wrapped = wrappedSize(request.text, request.fontSize, request.dimensions.width);
  return Size(static_cast<float>(wrapped.widestGlyphs) * request.fontSize * kGlyphAdvance,
              static_cast<float>(wrapped.lines) * request.fontSize * kLineHeight);
}

TextBlock HeadlessRenderer::renderText(const TextRequest& request) {
  TextBlock block;
  block.size = measureText(request);
  if (request.dimensions.width > 0 && request.dimensions.height > 0) block.size = request.dimensions;
  block.id = 0;
  return block;
}

}  // namespace eng
