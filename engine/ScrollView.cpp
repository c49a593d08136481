/*
 * Moves an inner container under a finger and clips it to the view. The touch handlers feed
 * dragBegan(), dragMoved() and dragEnded(); a drag sets the offset and a velocity, and a release
 * that leaves the list loose schedules update(), which springs an overshoot back or glides until
 * the speed is spent. Offsets change only through placeInner(), which keeps offset_ and the
 * container's position in step. init() has to run before scrolling, since it makes the container.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace eng {

namespace {
// Past an end, a drag moves the list by this share of the finger's motion.
constexpr float kOverscrollResistance = 0.5f;
// Spring back per second (share of the overshoot left), inertia decay per second.
constexpr float kBounceRate = 12.0f;
constexpr float kInertiaDecay = 6.0f;

Rect worldRect(const Node* node) {
  Size s = node->getContentSize();
  return node->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
}
}  // namespace

// --- scroll view ---------------------------------------------------------------------------------

ScrollView::ScrollView() = default;
// The handlers capture a bare this, so the listener must leave the dispatcher before the view is
// gone. It is null if init() never ran.
ScrollView::~ScrollView() {
  if (listener_)
    if (Director* d = Director::current()) d->getTouchDispatcher().removeListener(listener_.get());
}

ScrollView* ScrollView::create() { return createAutoreleased<ScrollView>(); }

bool ScrollView::init() {
  inner_ = Node::create();
  addChild(inner_);
  listener_ = RefPtr<TouchListener>(TouchListener::create());
  listener_->swallowTouches = true;
  listener_->onTouchBegan = [this](Touch& t) {
    if (!isInsideView(t.location) || !isVisibleUpToRoot()) return false;
    dragBegan(t);
    return true;
  };
  listener_->onTouchMoved = [this](Touch& t) { dragMoved(t); };
  listener_->onTouchEnded = [this](Touch& t) { dragEnded(t); };
  listener_->onTouchCancelled = [this](Touch& t) { dragEnded(t); };
  if (Director* d = Director::current()) d->getTouchDispatcher().addListener(listener_.get(), this);
  return true;
}

// The offset is kept, not clamped: a taller view shortens maxScroll(), and an offset now past the
// end springs back in update().
void ScrollView::setContentSize(Size size) {
  Node::setContentSize(size);
  if (inner_) placeInner(offset_);
  keepMovingIfLoose();
}

void ScrollView::setInnerContainerSize(Size size) {
  // Never shorter than the view: 200 units in a view of 300 become 300, which leaves nothing to
  // scroll.
  inner_->setContentSize(Size(size.width, std::max(size.height, contentSize_.height)));
  placeInner(clampedOffset(offset_));
}

Size ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

float ScrollView::maxScroll() const {
  return std::max(0.0f, inner_->getContentSize().height - contentSize_.height);
}

float ScrollView::clampedOffset(float offset) const { return std::clamp(offset, 0.0f, maxScroll()); }

float ScrollView::getScrollOffset() const { return offset_; }

void ScrollView::placeInner(float offset) {
  offset_ = offset;
  // With a view 300 high and a container of 1000, offset 0 gives y = -700 and the full scroll of
  // 700 gives y = 0.
  inner_->setPosition(0, contentSize_.height - inner_->getContentSize().height + offset_);
}

void ScrollView::scrollToTop() { placeInner(0); velocity_ = 0; }
void ScrollView::scrollToBottom() { placeInner(maxScroll()); velocity_ = 0; }
void ScrollView::scrollToOffset(float offset) { placeInner(clampedOffset(offset)); velocity_ = 0; }

bool ScrollView::isInsideView(Vec2 worldPoint) const { return worldRect(this).containsPoint(worldPoint); }

void ScrollView::dragBegan(const Touch&) {
  dragging_ = true;
  velocity_ = 0;
}

void ScrollView::dragMoved(const Touch& touch) {
  if (!dragging_) return;
  // The finger's motion in this view's own units.
  float scale = worldRect(this).size.height / std::max(1.0f, contentSize_.height);
  // A view of 300 units drawn 600 pixels high has scale 2, so 10 pixels of finger make 5 units.
  float dy = (touch.location.y - touch.previousLocation.y) / std::max(1e-6f, scale);
  float next = offset_ + dy;
  if (next < 0 || next > maxScroll()) {
    if (!bounce_) next = clampedOffset(next);
    else next = offset_ + dy * kOverscrollResistance;
  }
  // Counts each move as a sixtieth of a second: 5 units become 300 per second.
  velocity_ = dy * 60.0f;
  placeInner(next);
}

void ScrollView::dragEnded(const Touch&) {
  dragging_ = false;
  if (offset_ < 0 || offset_ > maxScroll()) velocity_ = 0;
  keepMovingIfLoose();
}

// The view is stepped only while it glides or springs back: a list at rest costs its frames nothing.
void ScrollView::keepMovingIfLoose() {
  if (!dragging_ && (velocity_ != 0 || offset_ < 0 || offset_ > maxScroll())) scheduleUpdate();
}

void ScrollView::update(float dt) {
  if (dragging_ || dt <= 0) return;
  float offset = offset_;
  if (offset < 0 || offset > maxScroll()) {
    float target = clampedOffset(offset);
    // The overshoot shrinks by a share of itself: 100 past the end with dt 0.1 leaves 100 *
    // exp(-1.2), about 30.
    offset = target + (offset - target) * std::exp(-kBounceRate * dt);
    if (std::fabs(offset - target) < 0.5f) offset = target;
    placeInner(offset);
    return;
  }
  if (std::fabs(velocity_) < 1.0f) {
    velocity_ = 0;
    unscheduleUpdate();
    return;
  }
  offset += velocity_ * dt;
  velocity_ *= std::exp(-kInertiaDecay * dt);
  // With bounce, a view 300 high lets a glide run 30 past an end before its speed is dropped;
  // without bounce it stops at the end.
  if (!bounce_ || offset < -contentSize_.height * 0.1f || offset > maxScroll() + contentSize_.height * 0.1f) {
    if (offset < 0 || offset > maxScroll()) velocity_ = 0;
    if (!bounce_) offset = clampedOffset(offset);
  }
  placeInner(offset);
}

void ScrollView::visit(Renderer& renderer, const DrawState& state) {
  if (!visible_) return;
  Transform nodeToWorld = state.parentToWorld * getDrawnNodeToParentTransform();
  // While the list scrolls, what was drawn before it (a panel's frame) may hold still.
  renderer.backdropEndsHere();
  renderer.pushClip(nodeToWorld.applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height)));
  Node::visit(renderer, state);
  renderer.popClip();
}

}  // namespace eng
