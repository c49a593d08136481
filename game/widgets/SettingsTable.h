#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/shell/GameServices.h"
#include "game/widgets/ButtonLong.h"

namespace game {

// The player's settings: sound effects, the music's volume, vibration and the screen shake, each
// taking effect at the touch that changes it, and (from the main menu) a backup of the progress and
// its restore. It rises from below the screen like the menu's other panels and sinks back on
// removeTable(). Its owner routes the touches to it while it is open.
class SettingsTable : public eng::Sprite {
 public:
  enum class Touched { Nothing, Close, Button };

  // withBackups: the backup row, offered where nothing holds progress of its own in memory (the
  // main menu; a paused run keeps its counters until it ends, and a restore under it would lose them).
  static SettingsTable* create(eng::Node* layer, const GameServices& services, bool withBackups);
  void createVisualElements(bool withBackups);
  void removeTable();

  // A touch that began at this point of the world.
  Touched touch(eng::Vec2 worldLocation);
  // Called once a restore has replaced the progress (the owner shows it afresh).
  std::function<void()> onRestored;

  eng::Sprite* closeButton = nullptr;
  ButtonLong* soundButton = nullptr;
  ButtonLong* musicButton = nullptr;
  ButtonLong* vibrationButton = nullptr;
  ButtonLong* shakeButton = nullptr;
  ButtonLong* backupButton = nullptr;
  ButtonLong* restoreButton = nullptr;
  eng::Label* messageLabel = nullptr;
  eng::Node* parentLayer = nullptr;

  void update(float dt) override;

 private:
  ButtonLong* addRow(const char* caption, float y);
  void showValues();
  void showMessage(const std::string& text);
  void click() const;

  std::optional<GameServices> services_;
};

}  // namespace game
