#pragma once

#include "engine/Sprite.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ButtonSmall.h"
#include "game/widgets/ValueField.h"

namespace game {

// The panel over a paused run: the coins and gems won so far, "Resume" and "Give up", and a
// button for the settings in its top right corner. The panel is
// an invisible full-screen node; its background rises into the middle in one second and carries
// everything else. The run owns the touches: it converts them into the background's space and
// tests them against the buttons' boxes.
class PauseTable : public eng::Sprite {
 public:
  static constexpr double kRiseSeconds = 1.0;
  static constexpr double kDropSeconds = 0.5;

  // The caller adds the panel to the run's layer. Null when it cannot be made.
  static PauseTable* create(eng::Node* layer, int coins, int gems);
  void createVisualElements();
  // Drops the whole panel below the screen and removes it; later calls do nothing.
  void disAppearAnimation();

  eng::Sprite* background = nullptr;
  ButtonLong* resumeButton = nullptr;
  ButtonLong* giveUpButton = nullptr;
  ButtonSmall* settingsButton = nullptr;  // opens the settings over the pause
  ValueField* coinsField = nullptr;
  ValueField* gemsField = nullptr;
  eng::Node* layer = nullptr;  // not owned
  int coins = 0;
  int gems = 0;
  bool disappearing = false;

  PauseTable() = default;
};

}  // namespace game
