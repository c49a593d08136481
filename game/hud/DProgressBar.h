#pragma once

#include "engine/Label.h"
#include "engine/ProgressNode.h"
#include "engine/Sprite.h"

namespace game {

// A framed bar with its number: the hero's health and mana, the run's time, a monster's health.
class DProgressBar : public eng::Sprite {
 public:
  static constexpr int kHeroHealth = 1;
  static constexpr int kHeroMana = 2;
  static constexpr int kRunTime = 3;
  static constexpr int kMonsterHealth = 4;

  // Sized from the reference node's height and placed at position; the caller adds it to its parent.
  // Null when an image cannot be loaded.
  static DProgressBar* create(eng::Node* reference, int kind, float maximum, float value, eng::Vec2 position);
  // Callers pass a value within 0 and a maximum above 0. Asked every frame for values that change a
  // few times a second: an unchanged pair leaves at once.
  void updateValue(float value, float maximum) {
    if (value == value_ && maximum == maximum_) return;
    applyValue(value, maximum);
  }
  const char* getFillImageName() const;
  const eng::PictureName& fillPicture() const;  // the same picture, numbered once

  int barKind = kHeroHealth;
  eng::ProgressNode* fillBar = nullptr;
  eng::Label* valueLabel = nullptr;

  DProgressBar() = default;

 private:
  bool createFill(float maximum, float value);
  bool createValueLabel(float value);
  void applyValue(float value, float maximum);

  int shownValue_ = 0;  // the number valueLabel shows
  float value_ = 0, maximum_ = 0;  // what the fill and the number were last set from
};

}  // namespace game
