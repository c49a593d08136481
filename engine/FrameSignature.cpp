/*
 * Sums up a frame without drawing it: draw calls become a hash of their arguments and a bounding
 * rectangle, kept in order in draws_. Draws that lie wholly under a later opaque one are dropped,
 * so changes nobody can see leave the sum alone. beginFrame sets the last frame's list aside for
 * changedArea to compare with, and value folds the current list into one number. backdropEndsHere
 * notes that number midway, with the chain of nodes leading there.
 */
#include "engine/FrameSignature.h"

#include <algorithm>

namespace eng {

namespace {

Rect boundsOf(const Vec2* points, int count) {
  if (count <= 0) return Rect();
  float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, points[i].x), x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y), y1 = std::max(y1, points[i].y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect intersection(const Rect& a, const Rect& b) {
  float x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  float x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  // Rectangles that don't meet get size zero, not a negative one: x 0 to 10 against 20 to 30 gives
  // x0 20, x1 10 and width 0.
  return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

bool inside(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

// Corners bottom-left, bottom-right, top-left, top-right of a quad that is not turned.
bool upright(const Vec2 c[4]) { return c[0].x == c[2].x && c[1].x == c[3].x && c[0].y == c[1].y && c[2].y == c[3].y; }

// Less than this much of a cover is trusted at its edges, where sampling and rounding decide.
constexpr float kEdgeMargin = 1;

// What an opaque fill surely paints: all of it on whole pixels, less its edges elsewhere.
Rect fillCover(const Rect& r) {
  auto whole = [](float v) { return v == float(static_cast<long long>(v)); };
  if (whole(r.minX()) && whole(r.minY()) && whole(r.maxX()) && whole(r.maxY())) return r;
  // A fill from x 10.5 to 20.5 surely covers only 11.5 to 19.5. One narrower than two margins
  // comes out with a negative size, which hideUnder ignores.
  return Rect(r.minX() + kEdgeMargin, r.minY() + kEdgeMargin, r.size.width - 2 * kEdgeMargin,
              r.size.height - 2 * kEdgeMargin);
}

}  // namespace

uint64_t FrameSignature::value() const {
  uint64_t hash = kOffset;
  mix(hash, 'B', clear_);
  for (const Draw& d : draws_) mix(hash, d.hash);
  return hash;
}

// No value means the frames can't be matched draw by draw; an empty rectangle means nothing
// changed. A changed draw adds both its old and new bounds, since the place it left must be
// redrawn too: a box moved from x 0 to 10 to x 20 to 30 gives 0 to 30.
std::optional<Rect> FrameSignature::changedArea() const {
  if (framesWalked_ < 2 || !(clear_ == clearBefore_) || draws_.size() != drawsBefore_.size()) return std::nullopt;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  for (size_t i = 0; i < draws_.size(); ++i) {
    const Draw& now = draws_[i];
    const Draw& before = drawsBefore_[i];
    if (now.hash == before.hash) continue;
    for (const Rect& r : {now.bounds, before.bounds}) {
      x0 = any ? std::min(x0, r.minX()) : r.minX(), x1 = any ? std::max(x1, r.maxX()) : r.maxX();
      y0 = any ? std::min(y0, r.minY()) : r.minY(), y1 = any ? std::max(y1, r.maxY()) : r.maxY();
      any = true;
    }
  }
  return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

void FrameSignature::beginFrame(Color4B clear) {
  clearBefore_ = clear_;
  drawsBefore_.swap(draws_);
  framesWalked_ = std::min(framesWalked_ + 1, 2);
  clear_ = clear;
  draws_.clear();
  clips_.clear();
  backdrops_.clear();
  backdropEnds_.clear();
  backdropEndPaths_.clear();
  trail_.steps.clear();
  trail_.marks = 0;
}

void FrameSignature::backdropEndsHere() {
  // Under an open clip the mark gets no value, so BackdropCache::choose passes over it.
  backdrops_.push_back(clips_.empty() ? std::optional<uint64_t>(value()) : std::nullopt);
  NotedEnd end;
  // The path is noted as an offset, because later marks may make the vector grow and move its
  // storage.
  end.first = uint32_t(backdropEndPaths_.size());
  if (!trail_.steps.empty()) {
    for (const Node::VisitTrail::Step& step : trail_.steps) backdropEndPaths_.push_back(step.node);
    end.length = uint32_t(trail_.steps.size());
    // With 3 marks so far and 2 before the last step, this is 2: a walk resuming at that node ends
    // the backdrop at the second mark it hears.
    end.marksIntoVisit = trail_.marks - trail_.steps.back().marksBefore + 1;
  }
  backdropEnds_.push_back(end);
  ++trail_.marks;
}

// The pointers handed out hold until the next mark or beginFrame changes the path list.
FrameSignature::BackdropEnd FrameSignature::backdropEnd(size_t mark) const {
  if (mark >= backdropEnds_.size() || backdropEnds_[mark].length == 0) return BackdropEnd();
  const NotedEnd& end = backdropEnds_[mark];
  Node* const* path = backdropEndPaths_.data() + end.first;
  return BackdropEnd{path, path + end.length, end.marksIntoVisit};
}

void FrameSignature::record(uint64_t hash, Rect bounds, const Rect* cover) {
  if (!clips_.empty()) {
    const Rect& clip = clips_.back();
    // The clip is part of the hash, so the same draw under another clip counts as changed.
    mix(hash, clip);
    bounds = intersection(bounds, clip);
    // Clipped away: drawn nowhere.
    if (bounds.size.width <= 0 || bounds.size.height <= 0) return;
  }
  // Hiding comes before adding: a fill on whole pixels has a cover equal to its own bounds and
  // would otherwise remove itself.
  if (cover) hideUnder(*cover);
  draws_.push_back(Draw{hash, bounds});
}

// A draw goes only if this one cover holds all of it; two covers that hide it between them leave
// it in the list.
void FrameSignature::hideUnder(Rect cover) {
  if (!clips_.empty()) cover = intersection(cover, clips_.back());
  if (cover.size.width <= 0 || cover.size.height <= 0) return;
  draws_.erase(std::remove_if(draws_.begin(), draws_.end(), [&](const Draw& d) { return inside(d.bounds, cover); }),
               draws_.end());
}

void FrameSignature::drawImage(uint32_t id, const Rect& src, const Vec2 corners[4], Color4B tint) {
  uint64_t hash = kOffset;
  mix(hash, 'I', id, src, tint);
  mixBytes(hash, corners, 4 * sizeof(Vec2));
  Rect cover;
  bool covers = false;
  // The opaque area counts only for an untinted alpha and an upright quad; the size tests also
  // keep the divisions below from dividing by zero.
  Rect core = tint.a == 255 && upright(corners) && src.size.width > 0 && src.size.height > 0 ? inner_.opaqueArea(id)
                                                                                              : Rect();
  Rect shown = intersection(core, src);
  if (shown.size.width > 0 && shown.size.height > 0) {
    // The opaque part of the source rectangle, where it lands on the screen (image rows run down).
    auto screenX = [&](float u) { return corners[0].x + (u - src.minX()) / src.size.width * (corners[1].x - corners[0].x); };
    auto screenY = [&](float v) { return corners[2].y + (v - src.minY()) / src.size.height * (corners[0].y - corners[2].y); };
    // A 100 by 100 source with opaque area 10 to 90, drawn from 0 to 200 on screen, lands at 20 to
    // 180 and covers 21 to 179 after the margin. The min and max below allow for mirrored images.
    float xa = screenX(shown.minX()), xb = screenX(shown.maxX()), ya = screenY(shown.minY()), yb = screenY(shown.maxY());
    float x0 = std::min(xa, xb) + kEdgeMargin, x1 = std::max(xa, xb) - kEdgeMargin;
    float y0 = std::min(ya, yb) + kEdgeMargin, y1 = std::max(ya, yb) - kEdgeMargin;
    if (x1 > x0 && y1 > y0) {
      cover = Rect(x0, y0, x1 - x0, y1 - y0);
      covers = true;
    }
  }
  record(hash, boundsOf(corners, 4), covers ? &cover : nullptr);
}

void FrameSignature::drawText(uint32_t id, const Vec2 corners[4], Color4B tint) {
  uint64_t hash = kOffset;
  mix(hash, 'T', id, tint);
  mixBytes(hash, corners, 4 * sizeof(Vec2));
  record(hash, boundsOf(corners, 4), nullptr);
}

void FrameSignature::drawTriangles(uint32_t id, const Vertex* vertices, int count) {
  uint64_t hash = kOffset;
  mix(hash, 'V', id, count);
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (int i = 0; i < count; ++i) {
    mix(hash, vertices[i].position, vertices[i].texCoord, vertices[i].color);
    const Vec2 p = vertices[i].position;
    x0 = i ? std::min(x0, p.x) : p.x, x1 = i ? std::max(x1, p.x) : p.x;
    y0 = i ? std::min(y0, p.y) : p.y, y1 = i ? std::max(y1, p.y) : p.y;
  }
  // Triangles never pass a cover, so they hide nothing beneath them.
  record(hash, Rect(x0, y0, x1 - x0, y1 - y0), nullptr);
}

void FrameSignature::fillRect(const Rect& rect, Color4B color) {
  uint64_t hash = kOffset;
  mix(hash, 'F', rect, color);
  Rect cover = fillCover(rect);
  record(hash, rect, color.a == 255 ? &cover : nullptr);
}

void FrameSignature::fillQuad(const Vec2 corners[4], Color4B color) {
  uint64_t hash = kOffset;
  mix(hash, 'Q', color);
  mixBytes(hash, corners, 4 * sizeof(Vec2));
  Rect bounds = boundsOf(corners, 4);
  Rect cover = fillCover(bounds);
  record(hash, bounds, color.a == 255 && upright(corners) ? &cover : nullptr);
}

void FrameSignature::pushClip(const Rect& rect) {
  // Each entry is already cut by those below it, so record and hideUnder need only the top one.
  clips_.push_back(clips_.empty() ? rect : intersection(clips_.back(), rect));
}

void FrameSignature::popClip() {
  if (!clips_.empty()) clips_.pop_back();
}

}  // namespace eng
