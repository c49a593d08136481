#pragma once

#include <string>

#include "engine/Sprite.h"

namespace game {

// A small icon button fixed to the left screen edge of the main menu: a panel with a window and the
// icon showing through it from behind.
class ButtonAttached : public eng::Sprite {
 public:
  // Not yet added to a parent; null when the panel image cannot be loaded.
  static ButtonAttached* create(eng::Node* layer, eng::Vec2 position, const std::string& iconImage);
};

}  // namespace game
