#pragma once

#include "engine/Sprite.h"

namespace game {

// One skill's icon: the skill's picture behind a frame with a transparent window.
class HeroChangeScreenSkill : public eng::Sprite {
 public:
  // Sized for the parent and placed at position in its space; not yet added to it.
  static HeroChangeScreenSkill* create(eng::Node* parent, eng::Vec2 position, int hero, int skill);
  void createImage();
  // Shows the hero's skill of this icon's number.
  void changeSkill(int hero);

  int heroType = 1;
  int skillNumber = 1;
  eng::Sprite* skillPicture = nullptr;

  HeroChangeScreenSkill() = default;
};

}  // namespace game
