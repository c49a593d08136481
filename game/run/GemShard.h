#pragma once

#include "engine/Sprite.h"

namespace game {

// A gem on an island (the run only ever builds the gem form).
class GemShard : public eng::Sprite {
 public:
  static GemShard* createGem(eng::Sprite* island);
};

}  // namespace game
