#pragma once

#include "engine/Sprite.h"

namespace game {

// A pile of coins on an island, spinning for ever.
class Coin : public eng::Sprite {
 public:
  static Coin* create(eng::Sprite* island);
};

}  // namespace game
