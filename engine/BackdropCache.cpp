#include "engine/BackdropCache.h"

namespace eng {

BackdropCache::~BackdropCache() {
  if (canvas_) output_.releaseCanvas(canvas_);
}

bool BackdropCache::canvasesAvailable() {
  if (!canvasesAvailable_) {
    canvas_ = output_.createCanvas();
    canvasesAvailable_ = canvas_ != 0;
  }
  return *canvasesAvailable_;
}

void BackdropCache::choose(std::optional<uint64_t> backdrop, int marks) {
  mode_ = Mode::Whole;
  marksSeen_ = 0;
  marksToBackdrop_ = marks;
  pending_.reset();
  if (!backdrop) {
    lastBackdrop_.reset();
    return;
  }
  // The bars around a letterboxed screen are in the canvas too.
  const Color4B bars = output_.barColor();
  const uint64_t key = (*backdrop ^ (uint64_t(bars.r) | uint64_t(bars.g) << 8 | uint64_t(bars.b) << 16)) * 1099511628211ull;
  if (canvasHolds_ == key && output_.canvasFits(canvas_)) {
    mode_ = Mode::FromCanvas;
  } else if (lastBackdrop_ == key) {
    // Held still for a frame: worth keeping. A backdrop that changes every frame (a panel sliding
    // in, its veil darkening) is drawn directly and never pays for the canvas.
    mode_ = Mode::FillingCanvas;
    pending_ = key;
  }
  lastBackdrop_ = key;
}

void BackdropCache::beginFrame(Color4B clearColor) {
  if (mode_ == Mode::FillingCanvas) {
    canvasHolds_.reset();
    if (!output_.drawIntoCanvas(canvas_)) mode_ = Mode::Whole;
  }
  lastMode_ = mode_;
  output_.beginFrame(clearColor);
}

void BackdropCache::finishBackdrop() {
  if (mode_ == Mode::FillingCanvas) {
    output_.drawIntoOutput();
    canvasHolds_ = pending_;
  }
  output_.copyCanvas(canvas_);
  mode_ = Mode::Whole;
}

void BackdropCache::backdropEndsHere() {
  ++marksSeen_;
  if (mode_ != Mode::Whole && marksSeen_ == marksToBackdrop_) finishBackdrop();
}

void BackdropCache::endFrame() {
  if (mode_ != Mode::Whole) {
    // The mark the walk before promised never came: show what the canvas has, keep nothing.
    pending_.reset();
    finishBackdrop();
    canvasHolds_.reset();
  }
  expectBackdrop_ = marksSeen_ > 0;
  output_.endFrame();
}

void BackdropCache::drawImage(uint32_t id, const Rect& src, const Vec2 corners[4], Color4B tint) {
  if (passes()) output_.drawImage(id, src, corners, tint);
}

void BackdropCache::drawText(uint32_t id, const Vec2 corners[4], Color4B tint) {
  if (passes()) output_.drawText(id, corners, tint);
}

void BackdropCache::drawTriangles(uint32_t id, const Vertex* vertices, int count) {
  if (passes()) output_.drawTriangles(id, vertices, count);
}

void BackdropCache::fillRect(const Rect& rect, Color4B color) {
  if (passes()) output_.fillRect(rect, color);
}

void BackdropCache::fillQuad(const Vec2 corners[4], Color4B color) {
  if (passes()) output_.fillQuad(corners, color);
}

// Clips go on even under the canvas, so that the output's stack stays as the tree pushes it.
void BackdropCache::pushClip(const Rect& rect) { output_.pushClip(rect); }
void BackdropCache::popClip() { output_.popClip(); }

}  // namespace eng
