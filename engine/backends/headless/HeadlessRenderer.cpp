#include "engine/backends/headless/HeadlessRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace eng {

bool HeadlessRenderer::readPngSize(const std::string& path, int& width, int& height) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char header[24];
  size_t n = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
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
  out.id = 0;
  out.width = w;
  out.height = h;
  return true;
}

namespace {
// UTF-8 characters in a string (a glyph each in the fixed-width font).
size_t glyphCount(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

std::vector<std::string> HeadlessRenderer::wrapLines(const std::string& text, float fontSize, float boxWidth) {
  std::vector<std::string> lines;
  std::string paragraph;
  std::istringstream paragraphs(text);
  float advance = fontSize * kGlyphAdvance;
  size_t perLine = boxWidth > 0 && advance > 0 ? std::max<size_t>(1, static_cast<size_t>(boxWidth / advance)) : SIZE_MAX;
  while (std::getline(paragraphs, paragraph)) {
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      std::string candidate = line.empty() ? word : line + " " + word;
      if (glyphCount(candidate) <= perLine || line.empty()) {
        line = candidate;
      } else {
        lines.push_back(line);
        line = word;
      }
    }
    lines.push_back(line);
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

Size HeadlessRenderer::measureText(const TextRequest& request) {
  return measured_.measure(request, [this](const TextRequest& r) { return measureUncached(r); });
}

Size HeadlessRenderer::measureUncached(const TextRequest& request) const {
  std::vector<std::string> lines = wrapLines(request.text, request.fontSize, request.dimensions.width);
  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, glyphCount(line));
  return Size(static_cast<float>(widest) * request.fontSize * kGlyphAdvance,
              static_cast<float>(lines.size()) * request.fontSize * kLineHeight);
}

TextBlock HeadlessRenderer::renderText(const TextRequest& request) {
  TextBlock block;
  block.size = measureText(request);
  if (request.dimensions.width > 0 && request.dimensions.height > 0) block.size = request.dimensions;
  block.id = 0;
  return block;
}

}  // namespace eng
