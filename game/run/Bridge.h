#pragma once

#include "engine/Sprite.h"

namespace game {

// A bridge from the current island to one it may hop to. It jumps in with a sound and fades away
// at the next hop.
class Bridge : public eng::Sprite {
 public:
  static Bridge* create(eng::Node* layer, eng::Vec2 position);
  void removeBridge();
  void playStartingSoundEffect();
};

}  // namespace game
