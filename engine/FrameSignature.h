#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/ForwardingRenderer.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

namespace eng {

// A renderer that draws nothing and sums up what it is asked to draw in one number: a frame walked
// through it gives the same signature as the frame before exactly when it would show the same
// picture. What cannot be seen does not count: a draw wholly under a later opaque one (a sprite
// behind a panel, anything under a full-screen layer) or wholly clipped away. Images and texts are
// loaded, rendered and released by the real renderer behind it, so a label rasterised here is ready
// for the real frame. A window whose game stands still (an idle menu) then needs neither drawing nor
// presenting. One signature can serve frame after frame: its list of draws is kept between them.
class FrameSignature : public ForwardingRenderer {
 public:
  explicit FrameSignature(Renderer& inner) : ForwardingRenderer(inner) {
    draws_.reserve(128);
    drawsBefore_.reserve(128);
    backdrops_.reserve(4);
    backdropEnds_.reserve(4);
    backdropEndPaths_.reserve(32);
    trail_.steps.reserve(32);
  }

  // The visible draws of the frame walked since beginFrame, folded in their order.
  uint64_t value() const;
  // Where the frame walked last can look different from the one walked before it (screen pixels):
  // the union of the draws that are not the same at the same place in their order, before and now.
  // Elsewhere the same draws cover every pixel in the same order, so it shows the same. None when
  // the pictures may differ anywhere (another clear, a draw more or fewer, no frame before); empty
  // when they are the same.
  std::optional<Rect> changedArea() const;
  // Draws the last frame gave that still count (for tests).
  size_t visibleDraws() const { return draws_.size(); }
  // At each of the frame's backdrop marks in turn, the visible draws up to it, folded: what a kept
  // backdrop ending there shows. None for a mark said inside a clip.
  const std::vector<std::optional<uint64_t>>& backdropValues() const { return backdrops_; }
  // A walk whose root draw state holds this trail tells the signature where it is, so that each mark
  // notes where it was said.
  Node::VisitTrail& trail() { return trail_; }
  // Where the frame's mark number `mark` (0 = the first) was said: the chain of nodes from the root
  // to the one in whose visit it was, and which of the marks said in that visit it was (1 = the
  // first). An empty chain when the walk kept no trail.
  struct BackdropEnd {
    Node* const* path = nullptr;
    Node* const* pathEnd = nullptr;
    int marksIntoVisit = 0;
  };
  BackdropEnd backdropEnd(size_t mark) const;


  void beginFrame(Color4B clear) override;
  void drawImage(uint32_t id, const Rect& src, const Vec2 corners[4], Color4B tint) override;
  void drawText(uint32_t id, const Vec2 corners[4], Color4B tint) override;
  void drawTriangles(uint32_t id, const Vertex* vertices, int count) override;
  void fillRect(const Rect& rect, Color4B color) override;
  void fillQuad(const Vec2 corners[4], Color4B color) override;
  void pushClip(const Rect& rect) override;
  void popClip() override;
  void backdropEndsHere() override;

 private:
  static constexpr uint64_t kOffset = 14695981039346656037ull, kMultiplier = 0x9e3779b97f4a7c15ull;

  struct Draw {
    uint64_t hash;
    Rect bounds;  // screen pixels, inside the clip it was drawn in
  };

  // The values' bytes folded eight at a time (the types here have no padding). Each step is one
  // to one in the hash so far, so a draw that differs in one word always gives another hash; the
  // shift carries the high bits down into the low ones for the steps after.
  template <class... T>
  static void mix(uint64_t& hash, const T&... values) {
    (mixBytes(hash, &values, sizeof values), ...);
  }
  static void step(uint64_t& hash, uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  static void mixBytes(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (; size >= 8; bytes += 8, size -= 8) {
      uint64_t word;
      std::memcpy(&word, bytes, 8);
      step(hash, word);
    }
    if (size >= 4) {
      uint32_t word;
      std::memcpy(&word, bytes, 4);
      step(hash, word);
      bytes += 4, size -= 4;
    }
    for (; size > 0; ++bytes, --size) step(hash, *bytes);
  }
  // A draw covering `bounds`: hidden parts of earlier draws go first when it is opaque over `cover`.
  void record(uint64_t hash, Rect bounds, const Rect* cover);
  void hideUnder(Rect cover);

  Color4B clear_;
  std::vector<Draw> draws_;
  // The frame walked before, kept for changedArea (swapped, so neither list allocates again).
  Color4B clearBefore_;
  std::vector<Draw> drawsBefore_;
  int framesWalked_ = 0;  // up to 2
  std::vector<Rect> clips_;  // each inside the one below
  std::vector<std::optional<uint64_t>> backdrops_;
  Node::VisitTrail trail_;
  struct NotedEnd {
    uint32_t first = 0, length = 0;  // in backdropEndPaths_
    int marksIntoVisit = 0;
  };
  std::vector<NotedEnd> backdropEnds_;  // one per mark
  std::vector<Node*> backdropEndPaths_;  // the marks' chains, one after another
};

}  // namespace eng
