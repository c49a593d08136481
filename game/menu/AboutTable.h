#pragma once

#include <optional>

#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "game/shell/GameServices.h"

namespace game {

// The main menu's credits panel: a title, a close button the menu tests touches against, and a
// scrolling list of the developer and the thanked authors. It rises from below the screen when built
// and sinks back and removes itself on removeTable().
class AboutTable : public eng::Sprite {
 public:
  static AboutTable* create(eng::Node* layer, const GameServices& services);
  void createVisualElements(const GameServices& services);
  void removeTable();

  eng::Sprite* closeButton = nullptr;
  eng::ScrollView* creditList = nullptr;
  eng::Node* parentLayer = nullptr;

 private:
  std::optional<GameServices> services_;  // kept: the credit lines play through its sound
};

}  // namespace game
