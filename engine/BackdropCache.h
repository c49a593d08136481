#pragma once

#include <cstdint>
#include <optional>

#include "engine/FrameSignature.h"
#include "engine/Renderer.h"

namespace eng {

// Draws frames into a renderer and keeps what lies under a panel as one picture. A node that says
// backdropEndsHere() while it is drawn (a panel's veil, a scrolling list) marks everything drawn
// before it, itself included, as a backdrop that may hold still while what follows moves. Each frame
// the tree is first walked through a FrameSignature; the latest mark whose backdrop has come out the
// same two frames running has it drawn once into a canvas of the output's size, and while it stays
// the same every frame copies that canvas unblended and draws only what follows the mark. Blending onto
// the canvas's opaque pixels gives what blending onto the screen gives, so the pictures are the same
// pixel for pixel. The frame that fills the canvas costs one copy of the output more than drawing
// it directly; a backend without canvases draws every frame whole, with no walk before it. The
// canvas is let go on the first frame without a mark.
class BackdropCache : public ForwardingRenderer {
 public:
  explicit BackdropCache(Renderer& output) : ForwardingRenderer(output), signature_(output) {
    keys_.reserve(4);
    lastKeys_.reserve(4);
  }
  ~BackdropCache() override;
  BackdropCache(const BackdropCache&) = delete;
  BackdropCache& operator=(const BackdropCache&) = delete;

  // One frame: walk(renderer) draws the whole frame, beginFrame to endFrame, into the renderer given.
  template <class Walk>
  void drawFrame(Walk&& walk) {
    if (expectBackdrop_ && canvasesAvailable()) {
      walk(static_cast<Renderer&>(signature_));
      choose(signature_.backdropValues());
    } else {
      choose(noMarks_);
    }
    walk(static_cast<Renderer&>(*this));
  }

  // How the last frame was drawn, for tests and benchmarks.
  enum class Mode { Whole, FillingCanvas, FromCanvas };
  Mode lastMode() const { return lastMode_; }


  void beginFrame(Color4B clearColor) override;
  void drawImage(uint32_t id, const Rect& src, const Vec2 corners[4], Color4B tint) override;
  void drawText(uint32_t id, const Vec2 corners[4], Color4B tint) override;
  void drawTriangles(uint32_t id, const Vertex* vertices, int count) override;
  void fillRect(const Rect& rect, Color4B color) override;
  void fillQuad(const Vec2 corners[4], Color4B color) override;
  void pushClip(const Rect& rect) override;
  void popClip() override;
  void backdropEndsHere() override;
  void endFrame() override;

 private:
  // Decides how this frame is drawn from the signatures of its backdrops, mark by mark.
  void choose(const std::vector<std::optional<uint64_t>>& backdrops);
  bool canvasesAvailable();
  // Draws go on to the output unless they are under a canvas being copied.
  bool passes() const { return mode_ != Mode::FromCanvas; }
  // The backdrop is over: it goes from the canvas onto the output.
  void finishBackdrop();

  FrameSignature signature_;
  std::optional<bool> canvasesAvailable_;
  uint32_t canvas_ = 0;
  std::optional<uint64_t> canvasHolds_;  // the backdrop the canvas shows
  std::vector<std::optional<uint64_t>> keys_, lastKeys_;  // this frame's backdrops and the frame before's
  const std::vector<std::optional<uint64_t>> noMarks_;
  std::optional<uint64_t> pending_;       // this frame's, while the canvas is filled
  bool expectBackdrop_ = false;           // the frame before had a mark
  Mode mode_ = Mode::Whole;
  Mode lastMode_ = Mode::Whole;
  int marksToBackdrop_ = 0;  // the mark that ends this frame's backdrop (1 = the first)
  int marksSeen_ = 0;
};

}  // namespace eng
