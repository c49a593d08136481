/*
 * Makes an edge button by scaling a panel image to a share of the layer's height and placing the
 * icon behind it.
 */
#include "game/menu/ButtonAttached.h"

#include <new>

namespace game {

ButtonAttached* ButtonAttached::create(eng::Node* layer, eng::Vec2 position, const std::string& iconImage) {
  if (!layer) return nullptr;
  auto* button = new (std::nothrow) ButtonAttached();
  if (!button) return nullptr;
  if (!eng::autoreleaseIfInitialised(button, button->initWithFile("ButtonPanelMid.png"))) return nullptr;
  eng::Size panel = button->getContentSize();
  button->setScale(0.066f * layer->getContentSize().height / panel.height);
  // Anchored at the middle of its left side, so a position with x = 0 puts the panel flush against
  // the edge.
  button->setAnchorPoint(eng::Vec2(0, 0.5f));
  button->setPosition(position);
  // When the icon cannot be loaded, the bare panel is still returned.
  if (eng::Sprite* icon = eng::Sprite::create(iconImage)) {
    icon->setScale(0.8f * panel.height / icon->getContentSize().height);
    icon->setPosition(0.55f * panel.width, 0.5f * panel.height);
    button->addChild(icon, -1);  // behind the panel's window
  }
  return button;
}

}  // namespace game
