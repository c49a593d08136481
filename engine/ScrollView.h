#pragma once

#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng {

// A vertical list that a finger drags: the view (its content size) clips an inner container, which
// can be larger; released past an end, the container springs back when bounce is on.
class ScrollView : public Node {
 public:
  static ScrollView* create();
  bool init() override;
  ~ScrollView() override;

  Node* getInnerContainer() const { return inner_; }
  void setInnerContainerSize(Size size);
  Size getInnerContainerSize() const;
  void setBounceEnabled(bool on) { bounce_ = on; }
  bool isBounceEnabled() const { return bounce_; }
  void setContentSize(Size size) override;
  // Container positions: 0 shows the top of the list, maxScroll() its bottom.
  float getScrollOffset() const;
  float maxScroll() const;
  void scrollToTop();
  void scrollToBottom();
  void scrollToOffset(float offset);

  // Dragging, as the scroll view's own touch listener does it; buttons inside hand their drags here.
  void dragBegan(const Touch& touch);
  void dragMoved(const Touch& touch);
  void dragEnded(const Touch& touch);
  bool isDragging() const { return dragging_; }
  // True when the point (screen pixels) is inside the visible view.
  bool isInsideView(Vec2 worldPoint) const;

  void visit(Renderer& renderer, const DrawState& state) override;
  void update(float dt) override;

 public:
  ScrollView();

 protected:
  void placeInner(float offset);
  float clampedOffset(float offset) const;
  void keepMovingIfLoose();

  Node* inner_ = nullptr;
  RefPtr<TouchListener> listener_;
  bool bounce_ = true;
  bool dragging_ = false;
  float velocity_ = 0;  // offset units per second after release
  float offset_ = 0;    // 0 = top shown, grows downwards through the list
};

}  // namespace eng
