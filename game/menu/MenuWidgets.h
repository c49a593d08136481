#pragma once

// The shared captioned button of the menu. Until the widgets folder has it, a minimal local form with
// the same interface keeps this folder building; it steps aside on its own once the real one is there.
#if __has_include("game/widgets/ButtonLong.h")
#include "game/widgets/ButtonLong.h"
#else
#include <new>
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace game {
namespace menu_standin {

class ButtonLong : public eng::Sprite {
 public:
  static ButtonLong* create(eng::Node* parent, eng::Vec2 position, const std::string& caption) {
    auto* button = new (std::nothrow) ButtonLong();
    if (!button) return nullptr;
    if (!button->initWithFile("Button.png")) {
      delete button;
      return nullptr;
    }
    button->autorelease();
    float parentHeight = parent ? parent->getContentSize().height : 0;
    button->setScale(0.13f * parentHeight / button->getContentSize().height);
    button->setPosition(position);
    eng::Size size = button->getContentSize();
    if (eng::Label* label = eng::Label::createWithTTF(caption, "fonts/pixel.ttf", 0.5f * size.height)) {
      label->setPosition(0.5f * size.width, 0.5f * size.height);
      button->addChild(label, 100);
    }
    return button;
  }
  void changeToCanBePressed() {
    canBePressed = true;
    setColor(eng::Color3B{255, 255, 255});
  }
  void changeToCanNotBePressed() {
    canBePressed = false;
    setColor(eng::Color3B{166, 166, 166});
  }
  void useButton() { changeToCanNotBePressed(); }

  bool canBePressed = true;
};

}  // namespace menu_standin
using menu_standin::ButtonLong;
}  // namespace game
#endif
