#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Renderer.h"
#include "engine/TextMeasureCache.h"

namespace eng {

// A renderer that draws nothing. Image sizes come from the real files' headers; text is measured
// as the game's fixed-width pixel font would set it. Draw calls are counted.
class HeadlessRenderer : public Renderer {
 public:
  // Advance of one Latin glyph and height of one line, as fractions of the font size, as the game's
  // pixel font (Misaki Gothic: half-em letters, lines one em apart) sets them.
  static constexpr float kGlyphAdvance = 0.5f;
  static constexpr float kLineHeight = 1.0f;

  bool loadImage(const std::string& path, ImageInfo& out) override;
  Size measureText(const TextRequest& request) override;
  TextBlock renderText(const TextRequest& request) override;
  void beginFrame(Color4B) override { drawCallsThisFrame = 0; }
  void drawImage(uint32_t, const Rect&, const Vec2*, Color4B) override { ++drawCallsThisFrame; }
  void drawText(uint32_t, const Vec2*, Color4B) override { ++drawCallsThisFrame; }
  void drawTriangles(uint32_t, const Vertex*, int) override { ++drawCallsThisFrame; }
  void fillRect(const Rect&, Color4B color) override {
    ++drawCallsThisFrame;
    lastFillColor = color;
  }
  void pushClip(const Rect&) override {}
  void popClip() override {}

  // The colour of the last flat fill (the fade's veil is one), for tests.
  Color4B lastFillColor{0, 0, 0, 0};

  // Reads width and height from a PNG file's header; false when it is not a readable PNG.
  static bool readPngSize(const std::string& path, int& width, int& height);
  // The lines a box of the given width breaks the text into, and the widest of them in glyphs.
  struct WrappedSize {
    size_t lines = 0;
    size_t widestGlyphs = 0;
  };
  static WrappedSize wrappedSize(const std::string& text, float fontSize, float boxWidth);

 private:
  static Size measureUncached(const TextRequest& request);

  static constexpr size_t kMeasuredDirectlyUpTo = 64;  // bytes of text

  uint32_t imagesLoaded_ = 0;  // each image has an id of its own, so a frame's signature tells them apart

  // The size depends on the font size, the box width and the text only: every font is set alike.
  TextMeasureCache measured_{TextMeasureCache::Fonts::AllAlike};
};

}  // namespace eng
