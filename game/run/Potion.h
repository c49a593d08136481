#pragma once

#include <string>

#include "engine/Sprite.h"

namespace game {

// A potion on an island; its variant and strength are fixed when it is built.
class Potion : public eng::Sprite {
 public:
  static Potion* create(eng::Sprite* island);
  // Draws the variant, sets the two fractions (shares of the hero's maxima) and names the picture.
  std::string getPotionImageName();

  float healthFraction = 0;
  float manaFraction = 0;
};

}  // namespace game
