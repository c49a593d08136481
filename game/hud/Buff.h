#pragma once

#include "engine/ProgressNode.h"
#include "engine/Sprite.h"

namespace game {

// The icon of a timed skill effect with its shrinking timer. At most one is shown: the run finds
// it by its node name and removes it before adding a new one.
class Buff : public eng::Sprite {
 public:
  static constexpr int kVitalyze = 1;      // the Knight's second skill
  static constexpr int kAnimalSpirit = 2;  // the Warrior's third skill
  static constexpr const char* kNodeName = "BUFF";
  static constexpr int kDuration = 1000;
  static constexpr int kTickUnits = 2;  // taken from remaining on every tick of the run clock
  static constexpr double kFadeSeconds = 0.5;

  // Sized and placed for the layer; the caller adds it. Null without the icon image.
  static Buff* create(eng::Node* layer, int buffKind);
  void createTimer();
  const char* getImageName() const;
  // One tick of the run clock: takes kTickUnits from remaining and shows what is left. Returns true
  // on the tick that ends the buff (remaining reaches exactly 0); the icon then fades out and
  // removes itself, and the run ends the skill's effect.
  bool advanceTimer();

  int buffKind = kVitalyze;
  int duration = kDuration;
  int remaining = kDuration;
  eng::ProgressNode* timerOverlay = nullptr;
  eng::Node* layer = nullptr;  // not owned

  Buff() = default;
};

}  // namespace game
