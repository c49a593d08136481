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
// canvas is let go on the first frame without a mark. While the canvas is copied, the draw walk starts
// where the backdrop ends: the signature walk notes the chain of nodes down to the one that said the
// mark, and the draw walk follows that chain (working out only those nodes' transforms) and visits
// only what is drawn after it.
class BackdropCache : public ForwardingRenderer {
 public:
  explicit BackdropCache(Renderer& output) : ForwardingRenderer(output), signature_(output) {
    keys_.reserve(4);
    lastKeys_.reserve(4);
  }
  ~BackdropCache() override;
  BackdropCache(const BackdropCache&) = delete;
  BackdropCache& operator=(const BackdropCache&) = delete;

  // One frame: walk(renderer, rootState) draws the frame, beginFrame to endFrame, into the renderer
  // given, visiting the tree from the root with that draw state (it may ask for a walk that starts
  // where a kept backdrop ends, or for a trail to be kept).
  template <class Walk>
  void drawFrame(Walk&& walk) {
    if (expectBackdrop_ && canvasesAvailable()) {
      Node::DrawState noting;
      noting.trail = &signature_.trail();
      walk(static_cast<Renderer&>(signature_), static_cast<const Node::DrawState&>(noting));
      choose(signature_.backdropValues());
    } else {
      choose(noMarks_);
    }
    const Node::DrawState root = drawWalkRoot();
    walk(static_cast<Renderer&>(*this), root);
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
  void walkResumesHere() override;
  void endFrame() override;

 private:
  // Decides how this frame is drawn from the signatures of its backdrops, mark by mark.
  void choose(const std::vector<std::optional<uint64_t>>& backdrops);
  bool canvasesAvailable();
  // The root draw state of the frame's draw walk: from the canvas, one that starts at the backdrop's
  // end when the signature walk noted where that is.
  Node::DrawState drawWalkRoot();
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
  // The draw walk starts at the backdrop's end: marks count only once it has got there, and the
  // backdrop ends at this one of the marks said from there.
  bool resumed_ = false;
  bool arrived_ = false;
  int marksIntoVisit_ = 0;
};

}  // namespace eng
