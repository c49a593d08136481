#pragma once

#include "engine/Services.h"
#include "engine/Sprite.h"

namespace game {

// A chest on an island; opens, fades and leaves when taken.
class Chest : public eng::Sprite {
 public:
  static Chest* create(eng::Sprite* island);
  void chestActions(eng::AudioPlayer& audio);
};

}  // namespace game
