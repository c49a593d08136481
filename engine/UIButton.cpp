/*
 * Turns touches into button presses: a touch listener drives the state, and up to three child
 * images show it. A touch accepted at its start sets the highlight; moves then refresh it or pass
 * the touch to the enclosing scroll view, and the end fires the click callback or finishes the
 * drag. Two flags carry the gesture between these events. initWithImages must succeed before the
 * button is used, because later calls rely on its listener and normal image.
 */
#include "engine/UIButton.h"

#include <new>

#include "engine/Director.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"

namespace eng {

namespace {
// How far a finger may move (screen pixels) before a press on a button becomes a drag of its list.
constexpr float kDragThreshold = 8.0f;
}  // namespace

UIButton::UIButton() { anchorPoint_ = Vec2(0.5f, 0.5f); }

UIButton::~UIButton() {
  // Empty when init failed before making the listener.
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
    // A missing state image is no failure: the pointer stays null and showState falls back to the
    // normal image.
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
    // Measured from where the touch began, not from the last move: 7 pixels away is still a press,
    // 9 is a drag. Once handed over, the touch stays a drag even if it comes back.
    if (scroll && t.location.distance(t.startLocation) > kDragThreshold) {
      handedToScroll_ = true;
      highlighted_ = false;
      showState();
      scroll->dragBegan(t);
      // Passes on the move that crossed the threshold as well, so the list gets it without waiting
      // for the next one.
      scroll->dragMoved(t);
      return;
    }
    highlighted_ = hits(t.location);
    showState();
  };
  listener_->onTouchEnded = [this](Touch& t) {
    // Kept before the reset, since it decides below between ending a drag and clicking.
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
      // Called through a copy, because the callback may set a new onClick_ while it runs.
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
    // A missing image has nothing to scale, and an empty one would divide by zero. A 50x20 image
    // in a 100x40 button gets scale 2 both ways.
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
  if (!isVisibleUpToRoot()) return false;
  // The part of a button scrolled outside its list's view takes no touches.
  if (ScrollView* scroll = enclosingScrollView(); scroll && !scroll->isInsideView(worldPoint)) return false;
  Vec2 local = convertToNodeSpace(worldPoint);
  return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

void UIButton::showState() {
  // One image shows at a time. Disabled without a disabled image makes both flags false, so the
  // normal one stays visible.
  bool showDisabled = !enabled_ && disabled_;
  bool showPressed = enabled_ && highlighted_ && pressed_;
  normal_->setVisible(!showDisabled && !showPressed);
  if (pressed_) pressed_->setVisible(showPressed);
  if (disabled_) disabled_->setVisible(showDisabled);
}

}  // namespace eng
