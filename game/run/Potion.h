#pragma once

#include <string>

#include "engine/Sprite.h"
#include "game/shell/GameServices.h"

namespace game {

// A potion on an island; its variant and strength are fixed when it is built.
class Potion : public eng::Sprite {
 public:
  static Potion* create(eng::Sprite* island, const GameServices& services);
  // Draws the variant, sets the two fractions (shares of the hero's maxima) and names the picture.
  std::string getPotionImageName(const GameServices& services);

  float healthFraction = 0;
  float manaFraction = 0;
};

}  // namespace game
