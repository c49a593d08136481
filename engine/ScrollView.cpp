#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace eng {

namespace {
// How far a finger may move (screen pixels) before a press on a button becomes a drag of its list.
constexpr float kDragThreshold = 8.0f;
// Past an end, a drag moves the list by this share of the finger's motion.
constexpr float kOverscrollResistance = 0.5f;
// Spring back per second (share of the overshoot left), inertia decay per second.
constexpr float kBounceRate = 12.0f;
constexpr float kInertiaDecay = 6.0f;

bool visibleUpToRoot(const Node* node) {
  for (; node; node = node->getParent())
    if (!node->isVisible()) return false;
  return true;
}

Rect worldRect(const Node* node) {
  Size s = node->getContentSize();
  return node->getNodeToWorldTransform().applyToRect(Rect(0, 0, s.width, s.height));
}
}  // namespace

// --- scroll view ---------------------------------------------------------------------------------

ScrollView::ScrollView() = default;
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
    if (!isInsideView(t.location) || !visibleUpToRoot(this)) return false;
    dragBegan(t);
    return true;
  };
  listener_->onTouchMoved = [this](Touch& t) { dragMoved(t); };
  listener_->onTouchEnded = [this](Touch& t) { dragEnded(t); };
  listener_->onTouchCancelled = [this](Touch& t) { dragEnded(t); };
  if (Director* d = Director::current()) d->getTouchDispatcher().addListener(listener_.get(), this);
  scheduleUpdate();
  return true;
}

void ScrollView::setContentSize(Size size) {
  Node::setContentSize(size);
  if (inner_) placeInner(offset_);
}

void ScrollView::setInnerContainerSize(Size size) {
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
  float dy = (touch.location.y - touch.previousLocation.y) / std::max(1e-6f, scale);
  float next = offset_ + dy;
  if (next < 0 || next > maxScroll()) {
    if (!bounce_) next = clampedOffset(next);
    else next = offset_ + dy * kOverscrollResistance;
  }
  velocity_ = dy * 60.0f;
  placeInner(next);
}

void ScrollView::dragEnded(const Touch&) {
  dragging_ = false;
  if (offset_ < 0 || offset_ > maxScroll()) velocity_ = 0;
}

void ScrollView::update(float dt) {
  if (dragging_ || dt <= 0) return;
  float offset = offset_;
  if (offset < 0 || offset > maxScroll()) {
    float target = clampedOffset(offset);
    offset = target + (offset - target) * std::exp(-kBounceRate * dt);
    if (std::fabs(offset - target) < 0.5f) offset = target;
    placeInner(offset);
    return;
  }
  if (std::fabs(velocity_) < 1.0f) {
    velocity_ = 0;
    return;
  }
  offset += velocity_ * dt;
  velocity_ *= std::exp(-kInertiaDecay * dt);
  if (!bounce_ || offset < -contentSize_.height * 0.1f || offset > maxScroll() + contentSize_.height * 0.1f) {
    if (offset < 0 || offset > maxScroll()) velocity_ = 0;
    if (!bounce_) offset = clampedOffset(offset);
  }
  placeInner(offset);
}

void ScrollView::visit(Renderer& renderer, const DrawState& state) {
  if (!visible_) return;
  Transform nodeToWorld = state.parentToWorld * getNodeToParentTransform();
  renderer.pushClip(nodeToWorld.applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height)));
  Node::visit(renderer, state);
  renderer.popClip();
}

// --- button --------------------------------------------------------------------------------------

UIButton::UIButton() { anchorPoint_ = Vec2(0.5f, 0.5f); }

UIButton::~UIButton() {
  if (listener_)
    if (Director* d = Director::current()) d->getTouchDispatcher().removeListener(listener_.get());
}

UIButton* UIButton::create(const std::string& normalImage, const std::string& pressedImage,
                           const std::string& disabledImage) {
  auto* button = new (std::nothrow) UIButton();
  if (!button || !button->initWithImages(normalImage, pressedImage, disabledImage)) {
    delete button;
    return nullptr;
  }
  button->autorelease();
  return button;
}

bool UIButton::initWithImages(const std::string& normalImage, const std::string& pressedImage,
                              const std::string& disabledImage) {
  normal_ = Sprite::create(normalImage);
  if (!normal_) return false;
  normal_->setAnchorPoint(Vec2(0, 0));
  addChild(normal_);
  Node::setContentSize(normal_->getContentSize());
  auto addState = [this](const std::string& file) -> Sprite* {
    if (file.empty()) return nullptr;
    Sprite* s = Sprite::create(file);
    if (!s) return nullptr;
    s->setAnchorPoint(Vec2(0, 0));
    s->setVisible(false);
    addChild(s);
    return s;
  };
  pressed_ = addState(pressedImage);
  disabled_ = addState(disabledImage);

  listener_ = RefPtr<TouchListener>(TouchListener::create());
  listener_->swallowTouches = true;
  listener_->onTouchBegan = [this](Touch& t) {
    if (!enabled_ || !hits(t.location)) return false;
    highlighted_ = true;
    handedToScroll_ = false;
    showState();
    return true;
  };
  listener_->onTouchMoved = [this](Touch& t) {
    ScrollView* scroll = enclosingScrollView();
    if (handedToScroll_) {
      if (scroll) scroll->dragMoved(t);
      return;
    }
    if (scroll && t.location.distance(t.startLocation) > kDragThreshold) {
      handedToScroll_ = true;
      highlighted_ = false;
      showState();
      scroll->dragBegan(t);
      scroll->dragMoved(t);
      return;
    }
    highlighted_ = hits(t.location);
    showState();
  };
  listener_->onTouchEnded = [this](Touch& t) {
    bool wasDrag = handedToScroll_;
    handedToScroll_ = false;
    highlighted_ = false;
    showState();
    if (wasDrag) {
      if (ScrollView* scroll = enclosingScrollView()) scroll->dragEnded(t);
      return;
    }
    if (enabled_ && hits(t.location) && onClick_) {
      RefPtr<UIButton> keepAlive(this);  // a click may close the panel that holds the button
      auto callback = onClick_;
      callback(this);
    }
  };
  listener_->onTouchCancelled = [this](Touch& t) {
    if (handedToScroll_)
      if (ScrollView* scroll = enclosingScrollView()) scroll->dragEnded(t);
    handedToScroll_ = false;
    highlighted_ = false;
    showState();
  };
  return true;
}

void UIButton::onEnter() {
  Node::onEnter();
  if (Director* d = Director::current()) d->getTouchDispatcher().addListener(listener_.get(), this);
}

void UIButton::onExit() {
  if (Director* d = Director::current()) d->getTouchDispatcher().removeListener(listener_.get());
  Node::onExit();
}

void UIButton::setContentSize(Size size) {
  Node::setContentSize(size);
  for (Sprite* s : {normal_, pressed_, disabled_}) {
    if (!s || s->getContentSize().width <= 0 || s->getContentSize().height <= 0) continue;
    s->setScale(size.width / s->getContentSize().width, size.height / s->getContentSize().height);
  }
}

void UIButton::setEnabled(bool enabled) {
  enabled_ = enabled;
  showState();
}

void UIButton::setSwallowTouches(bool swallow) { listener_->swallowTouches = swallow; }

ScrollView* UIButton::enclosingScrollView() const {
  for (Node* p = getParent(); p; p = p->getParent())
    if (auto* scroll = dynamic_cast<ScrollView*>(p)) return scroll;
  return nullptr;
}

bool UIButton::hits(Vec2 worldPoint) const {
  if (!visibleUpToRoot(this)) return false;
  if (ScrollView* scroll = enclosingScrollView(); scroll && !scroll->isInsideView(worldPoint)) return false;
  Vec2 local = convertToNodeSpace(worldPoint);
  return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

void UIButton::showState() {
  bool showDisabled = !enabled_ && disabled_;
  bool showPressed = enabled_ && highlighted_ && pressed_;
  normal_->setVisible(!showDisabled && !showPressed);
  if (pressed_) pressed_->setVisible(showPressed);
  if (disabled_) disabled_->setVisible(showDisabled);
}

}  // namespace eng
