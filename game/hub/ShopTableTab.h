#pragma once

#include "engine/Sprite.h"

namespace game {

class ShopTable;

// One of the five tabs down the right edge of the upgrade shop panel, with its tab's icon.
class ShopTableTab : public eng::Sprite {
 public:
  // Placed at position in the table's space, sticking out to its right; not yet added to it.
  static ShopTableTab* create(ShopTable* table, eng::Vec2 position, int tab);
  void createImage();
  void selectTab();
  void unSelectTab();

  static constexpr eng::Color3B kSelectedTint{255, 255, 255};
  static constexpr eng::Color3B kUnselectedTint{166, 166, 166};

  int tabIndex = 0;

  ShopTableTab() = default;
};

}  // namespace game
