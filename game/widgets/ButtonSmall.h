#pragma once

#include <string>

#include "engine/Sprite.h"

namespace game {

// A small square button showing an icon (the hub's home button, the run's pause button). Its owner
// tests touches against its box.
class ButtonSmall : public eng::Sprite {
 public:
  // Sized for the layer and placed at position; not yet added to it. Null without the button image.
  static ButtonSmall* create(eng::Node* layer, eng::Vec2 position, const std::string& iconImage);

  eng::Sprite* icon = nullptr;

  ButtonSmall() = default;
};

}  // namespace game
