#pragma once

#include "engine/Sprite.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ValueField.h"

namespace game {

// The panel at the end of a run: the coins and gems won, "2x coins", "2x gems", "Shop" and
// "Restart". It rises into the middle in half a second and stays until the scene is replaced. The
// run owns the touches: it converts them into the panel's space and tests the buttons' boxes.
class GameOverTable : public eng::Sprite {
 public:
  static constexpr double kRiseSeconds = 0.5;

  // The caller adds the panel to the run's layer. Null without the panel image.
  static GameOverTable* create(eng::Node* layer, int coins, int gems);
  void createInitialElements();
  // Greys both doubling buttons: used when no rewarded ad is ready.
  void makeDoublingUnavailable();
  // "New best!" over the bottom buttons, for a run that went further than any before it.
  void showNewBest();

  ButtonLong* doubleCoinsButton = nullptr;
  ButtonLong* doubleGemsButton = nullptr;
  ButtonLong* shopButton = nullptr;
  ButtonLong* restartButton = nullptr;
  ValueField* coinsField = nullptr;
  ValueField* gemsField = nullptr;
  eng::Label* newBestLabel = nullptr;
  eng::Node* layer = nullptr;  // not owned
  int coins = 0;
  int gems = 0;

  GameOverTable() = default;

 private:
  ButtonLong* addButton(eng::Vec2 position, const char* caption);
};

}  // namespace game
