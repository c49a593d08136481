#pragma once

#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace eng {

class ScrollView;
class Sprite;

// A UI button: an image that handles its own touches and calls its click callback when a touch that
// began on it ends on it. Inside a scroll view, a drag is handed to the scroll view instead.
class UIButton : public Node {
 public:
  // Images by file name; pressed and disabled images may be empty.
  static UIButton* create(const std::string& normalImage, const std::string& pressedImage = "",
                          const std::string& disabledImage = "");
  bool initWithImages(const std::string& normalImage, const std::string& pressedImage,
                      const std::string& disabledImage);
  ~UIButton() override;

  void addClickEventListener(std::function<void(UIButton*)> callback) { onClick_ = std::move(callback); }
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setSwallowTouches(bool swallow);
  bool isHighlighted() const { return highlighted_; }
  // The image node that shows the button.
  Sprite* getRendererNormal() const { return normal_; }
  // Also sizes the image to the new content size when asked.
  void setContentSize(Size size) override;

  void onEnter() override;
  void onExit() override;

 public:
  UIButton();

 protected:
  bool hits(Vec2 worldPoint) const;
  ScrollView* enclosingScrollView() const;
  void showState();

  Sprite* normal_ = nullptr;
  Sprite* pressed_ = nullptr;
  Sprite* disabled_ = nullptr;
  RefPtr<TouchListener> listener_;
  std::function<void(UIButton*)> onClick_;
  bool enabled_ = true;
  bool highlighted_ = false;
  bool handedToScroll_ = false;
};

}  // namespace eng
