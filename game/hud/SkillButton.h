#pragma once

#include "engine/Label.h"
#include "engine/ProgressNode.h"
#include "engine/Sprite.h"

namespace game {

// One of the run's three skill buttons: the skill's picture, its cost and a cooldown overlay.
// Life cycle, driven by the run through the public fields:
//   ready (isReady) -> used: isReady = false, cooldown = 100, cooldownRunning = false
//   -> the skill's effect is delivered: cooldownRunning = true
//   -> manageSkill on every clock tick counts cooldown down by 2 -> ready again after 50 ticks.
class SkillButton : public eng::Sprite {
 public:
  // The costs are the integer parts of the hero's skill costs. Sized for the layer and placed at
  // position; the caller adds it. Null without the button image.
  static SkillButton* create(eng::Node* layer, eng::Vec2 position, int heroType, int skillNumber, int manaCost,
                             int healthCost);
  void createImage();
  // One tick of the run clock while the button is not ready (inline: the clock ticks fifty times a
  // second). The cooldown waits, full, until the run says the skill's effect has been delivered.
  void manageSkill() {
    if (cooldownRunning) cooldown -= kCooldownStep;
    if (cooldown < 1) {
      cooldown = 0;
      isReady = true;
    }
    if (cooldownOverlay) cooldownOverlay->setPercentage(static_cast<float>(cooldown));
  }
  // True for the skill that costs health instead of mana (the Warrior's second).
  bool showsHealthCost() const;

  static constexpr int kFullCooldown = 100;
  static constexpr int kCooldownStep = 2;
  static constexpr int kOverlayTag = 1;
  static constexpr eng::Color3B kManaCostColor{89, 125, 206};
  static constexpr eng::Color3B kHealthCostColor{208, 70, 72};

  bool isReady = true;
  bool cooldownRunning = false;
  int cooldown = 0;
  int heroType = 1;
  int skillNumber = 1;
  int manaCost = 0;
  int healthCost = 0;
  eng::Sprite* picture = nullptr;
  eng::ProgressNode* cooldownOverlay = nullptr;
  eng::Label* costLabel = nullptr;
  eng::Node* layer = nullptr;  // not owned

  SkillButton() = default;
};

}  // namespace game
