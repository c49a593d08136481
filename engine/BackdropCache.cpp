#include "engine/BackdropCache.h"

namespace eng {

BackdropCache::~BackdropCache() {
  if (canvas_) inner_.releaseCanvas(canvas_);
}

bool BackdropCache::canvasesAvailable() {
  if (!canvasesAvailable_) {
    canvas_ = inner_.createCanvas();
    canvasesAvailable_ = canvas_ != 0;
  }
  return *canvasesAvailable_;
}

void BackdropCache::choose(const std::vector<std::optional<uint64_t>>& backdrops) {
  mode_ = Mode::Whole;
  marksSeen_ = 0;
  marksToBackdrop_ = 0;
  pending_.reset();
  // The bars around a letterboxed screen are in the canvas too.
  const Color4B bars = inner_.barColor();
  const uint64_t barBits = uint64_t(bars.r) | uint64_t(bars.g) << 8 | uint64_t(bars.b) << 16;
  keys_.clear();
  for (const std::optional<uint64_t>& backdrop : backdrops)
    keys_.push_back(backdrop ? std::optional<uint64_t>((*backdrop ^ barBits) * 1099511628211ull) : std::nullopt);
  // The latest backdrop that held still since the frame before, and the latest the canvas shows.
  int still = -1, held = -1;
  for (int i = 0; i < int(keys_.size()); ++i) {
    if (!keys_[size_t(i)]) continue;
    if (size_t(i) < lastKeys_.size() && lastKeys_[size_t(i)] == keys_[size_t(i)]) still = i;
    if (canvasHolds_ == keys_[size_t(i)]) held = i;
  }
  if (held >= 0 && !inner_.canvasFits(canvas_)) held = -1;
  if (held >= 0 && held >= still) {
    mode_ = Mode::FromCanvas;
    marksToBackdrop_ = held + 1;
  } else if (still >= 0) {
    // Held still for a frame: worth keeping. A backdrop that changes every frame (a panel sliding
    // in, its veil darkening) is drawn directly and never pays for the canvas.
    mode_ = Mode::FillingCanvas;
    marksToBackdrop_ = still + 1;
    pending_ = keys_[size_t(still)];
  }
  std::swap(keys_, lastKeys_);
}

Node::DrawState BackdropCache::drawWalkRoot() {
  Node::DrawState root;
  resumed_ = arrived_ = false;
  if (mode_ != Mode::FromCanvas) return root;
  const FrameSignature::BackdropEnd end = signature_.backdropEnd(size_t(marksToBackdrop_ - 1));
  if (end.path == end.pathEnd) return root;
  resumed_ = true;
  marksIntoVisit_ = end.marksIntoVisit;
  root.resumePath = end.path;
  root.resumePathEnd = end.pathEnd;
  return root;
}

void BackdropCache::walkResumesHere() {
  if (!resumed_) return;
  arrived_ = true;
  marksSeen_ = 0;
  marksToBackdrop_ = marksIntoVisit_;
}

void BackdropCache::beginFrame(Color4B clearColor) {
  if (mode_ == Mode::FillingCanvas) {
    canvasHolds_.reset();
    if (!inner_.drawIntoCanvas(canvas_)) mode_ = Mode::Whole;
  }
  lastMode_ = mode_;
  inner_.beginFrame(clearColor);
}

void BackdropCache::finishBackdrop() {
  if (mode_ == Mode::FillingCanvas) {
    inner_.drawIntoOutput();
    canvasHolds_ = pending_;
  }
  inner_.copyCanvas(canvas_);
  mode_ = Mode::Whole;
}

void BackdropCache::backdropEndsHere() {
  if (resumed_ && !arrived_) return;  // said in a part of the walk that is not its own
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
  inner_.endFrame();
  if (!expectBackdrop_ && canvas_) {
    // No panel up: a picture the size of the output is not held for the next one.
    inner_.releaseCanvas(canvas_);
    canvas_ = 0;
    canvasesAvailable_.reset();
    canvasHolds_.reset();
  }
}

void BackdropCache::drawImage(uint32_t id, const Rect& src, const Vec2 corners[4], Color4B tint) {
  if (passes()) inner_.drawImage(id, src, corners, tint);
}

void BackdropCache::drawText(uint32_t id, const Vec2 corners[4], Color4B tint) {
  if (passes()) inner_.drawText(id, corners, tint);
}

void BackdropCache::drawTriangles(uint32_t id, const Vertex* vertices, int count) {
  if (passes()) inner_.drawTriangles(id, vertices, count);
}

void BackdropCache::fillRect(const Rect& rect, Color4B color) {
  if (passes()) inner_.fillRect(rect, color);
}

void BackdropCache::fillQuad(const Vec2 corners[4], Color4B color) {
  if (passes()) inner_.fillQuad(corners, color);
}

// Clips go on even under the canvas, so that the output's stack stays as the tree pushes it.
void BackdropCache::pushClip(const Rect& rect) { inner_.pushClip(rect); }
void BackdropCache::popClip() { inner_.popClip(); }

}  // namespace eng
