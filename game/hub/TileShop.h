#pragma once

#include <string>

#include "engine/Sprite.h"

namespace game {

// One of the hub's four tiles, each opening a panel. The heroes tile also shows the three heroes,
// the selected one stepped forward.
class TileShop : public eng::Sprite {
 public:
  static constexpr int kHeroes = 0;
  static constexpr int kShop = 1;
  static constexpr int kCurse = 2;
  static constexpr int kAchievements = 3;

  // Sized for the hub layer and placed; the caller adds it. Null when the tile image cannot be loaded.
  static TileShop* create(eng::Node* layer, eng::Vec2 position, int tileKind);
  void createInitialElements();
  // Sends every figure home and the hero (1 Knight, 2 Mage, 3 Warrior) to the front; 0.5 s.
  void selectHero(int hero);
  std::string getTileName() const;

  int tileKind = kHeroes;
  eng::Sprite* knightFigure = nullptr;
  eng::Sprite* mageFigure = nullptr;
  eng::Sprite* warriorFigure = nullptr;
};

}  // namespace game
