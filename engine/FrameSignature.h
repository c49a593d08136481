#pragma once

#include <cstdint>
#include <cstring>

#include "engine/Renderer.h"

namespace eng {

// A renderer that draws nothing and sums up what it is asked to draw in one number: a frame walked
// through it gives the same signature as the frame before exactly when it would draw the same
// picture. Images and texts are loaded, rendered and released by the real renderer behind it, so a
// label rasterised here is ready for the real frame. A window whose game stands still (an idle menu)
// then needs neither drawing nor presenting.
class FrameSignature : public Renderer {
 public:
  explicit FrameSignature(Renderer& inner) : inner_(inner) {}

  uint64_t value() const { return hash_; }

  bool loadImage(const std::string& path, ImageInfo& out) override { return inner_.loadImage(path, out); }
  void releaseImage(uint32_t id) override { inner_.releaseImage(id); }
  Size measureText(const TextRequest& request) override { return inner_.measureText(request); }
  TextBlock renderText(const TextRequest& request) override { return inner_.renderText(request); }
  void releaseText(uint32_t id) override { inner_.releaseText(id); }

  void beginFrame(Color4B clear) override {
    hash_ = kOffset;
    add('B', clear);
  }
  void drawImage(uint32_t id, const Rect& src, const Vec2 corners[4], Color4B tint) override {
    add('I', id, src, tint);
    addCorners(corners);
  }
  void drawText(uint32_t id, const Vec2 corners[4], Color4B tint) override {
    add('T', id, tint);
    addCorners(corners);
  }
  void drawTriangles(uint32_t id, const Vertex* vertices, int count) override {
    add('V', id, count);
    for (int i = 0; i < count; ++i) add(vertices[i].position, vertices[i].texCoord, vertices[i].color);
  }
  void fillRect(const Rect& rect, Color4B color) override { add('F', rect, color); }
  void fillQuad(const Vec2 corners[4], Color4B color) override {
    add('Q', color);
    addCorners(corners);
  }
  void pushClip(const Rect& rect) override { add('C', rect); }
  void popClip() override { add('P'); }

 private:
  static constexpr uint64_t kOffset = 14695981039346656037ull, kPrime = 1099511628211ull;

  // FNV-1a over the values' bytes; the types here have no padding.
  template <class... T>
  void add(const T&... values) {
    (addBytes(&values, sizeof values), ...);
  }
  void addBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * kPrime;
  }
  void addCorners(const Vec2 corners[4]) { addBytes(corners, 4 * sizeof(Vec2)); }

  Renderer& inner_;
  uint64_t hash_ = kOffset;
};

}  // namespace eng
