#pragma once

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace game {

// A frame showing a number; its owner may change the number later through valueLabel.
class ValueField : public eng::Sprite {
 public:
  // Sized for the parent and placed at position; not yet added to it. Null without the frame image.
  static ValueField* create(eng::Node* parent, eng::Vec2 position, int value);

  eng::Label* valueLabel = nullptr;

  ValueField() = default;
};

}  // namespace game
