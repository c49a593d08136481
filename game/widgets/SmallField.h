#pragma once

#include <string>

#include "engine/Sprite.h"

namespace game {

// A small frame showing an icon, beside a ValueField on the run's panels.
class SmallField : public eng::Sprite {
 public:
  // Sized for the parent and placed at position; not yet added to it. Null without the frame image.
  static SmallField* create(eng::Node* parent, const std::string& iconImage, eng::Vec2 position);

  eng::Sprite* icon = nullptr;

  SmallField() = default;
};

}  // namespace game
