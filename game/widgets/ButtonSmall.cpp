#include "game/widgets/ButtonSmall.h"

#include <new>

namespace game {

ButtonSmall* ButtonSmall::create(eng::Node* layer, eng::Vec2 position, const std::string& iconImage) {
  auto* button = new (std::nothrow) ButtonSmall();
  if (!button) return nullptr;
  if (!eng::autoreleaseIfInitialised(button, layer && button->initWithFile("ButtonSmall.png"))) return nullptr;
  eng::Size size = button->getContentSize();
  button->setScale(0.06f * layer->getContentSize().height / size.height);
  button->setPosition(position);
  // Without its icon the button still works; the missing image is logged by the texture cache.
  button->icon = eng::Sprite::create(iconImage);
  if (button->icon) {
    eng::Size iconSize = button->icon->getContentSize();
    button->icon->setPosition(0.5f * size.width, 0.5f * size.height);
    button->icon->setScale(0.5f * size.width / iconSize.width, 0.5f * size.height / iconSize.height);
    button->addChild(button->icon, 100);
  }
  return button;
}

}  // namespace game
