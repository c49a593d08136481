#pragma once

#include <string>

#include "engine/Sprite.h"

namespace game {

// The information panel of one skill: its icon, name and description, over the hero panel.
class HeroSkillTable : public eng::Sprite {
 public:
  // Rises from below the layer's screen; not yet added to the layer.
  static HeroSkillTable* create(eng::Node* layer, int hero, int skill);
  void createInitialElements();
  // Empty for an unknown hero or skill.
  const std::string& getSkillName() const;
  const std::string& getDescription() const;
  // Slides down out of the screen and removes itself.
  void removeTable();

  // True when the touch (world coordinates) is on the close button.
  bool isCloseTouch(eng::Vec2 worldLocation) const;

  int heroType = 1;
  int skillNumber = 1;
  eng::Sprite* closeButton = nullptr;
  eng::Node* layer = nullptr;

  HeroSkillTable() = default;
};

}  // namespace game
