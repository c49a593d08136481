#pragma once

#include "engine/Services.h"
#include "engine/Sprite.h"

namespace game {

// A bridge from the current island to one it may hop to. It jumps in with a sound and fades away
// at the next hop.
class Bridge : public eng::Sprite {
 public:
  // audio must outlive the bridge (the run's services do).
  static Bridge* create(eng::Node* layer, eng::Vec2 position, eng::AudioPlayer& audio);
  void removeBridge();
};

}  // namespace game
