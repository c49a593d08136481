#include "game/hub/TileShop.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "engine/Action.h"

namespace game {

namespace {
constexpr double kFigureMoveSeconds = 0.5;
constexpr const char* kTileImages[] = {"TileHeroes.png", "TileShop.png", "TileCurse.png", "TileAchievements.png"};
constexpr int kFigureZ = 100;
// Tiles are sized by the hub's width on phone-shaped screens; on screens wider than 9:16 by the width
// such a screen of this height would have, so that the tiles keep clear of each other.
constexpr float kWidestAspect = 9.0f / 16.0f;
}  // namespace

TileShop* TileShop::create(eng::Node* layer, eng::Vec2 position, int tileKind) {
  if (!layer) return nullptr;
  auto* tile = new (std::nothrow) TileShop();
  if (!tile) return nullptr;
  tile->tileKind = tileKind;
  if (!eng::autoreleaseIfInitialised(tile, tile->initWithFile(tile->getTileName()))) return nullptr;
  const eng::Size hub = layer->getContentSize();
  const float sizingWidth = std::min(hub.width, kWidestAspect * hub.height);
  tile->setScale(0.25f * sizingWidth / tile->getContentSize().width);
  tile->setPosition(position);
  tile->createInitialElements();
  return tile;
}

std::string TileShop::getTileName() const {
  if (tileKind < 0 || tileKind >= static_cast<int>(std::size(kTileImages))) return "";
  return kTileImages[tileKind];
}

void TileShop::createInitialElements() {
  if (tileKind != kHeroes) return;
  const eng::Size tile = getContentSize();
  auto figure = [&](const char* image, float x) {
    eng::Sprite* sprite = eng::Sprite::create(image);
    if (!sprite) return sprite;
    sprite->setScale(0.2f * tile.height / sprite->getContentSize().height);
    sprite->setPosition(x * tile.width, 0.6f * tile.height);
    addChild(sprite, kFigureZ);
    return sprite;
  };
  knightFigure = figure("Knight.png", 0.2f);
  mageFigure = figure("Mage.png", 0.5f);
  warriorFigure = figure("Warrior.png", 0.8f);
}

void TileShop::selectHero(int hero) {
  const eng::Size tile = getContentSize();
  struct Figure {
    eng::Sprite* sprite;
    float homeX;
  };
  const Figure figures[] = {{knightFigure, 0.2f}, {mageFigure, 0.5f}, {warriorFigure, 0.8f}};
  for (int i = 0; i < 3; ++i) {
    eng::Sprite* sprite = figures[i].sprite;
    if (!sprite) continue;
    sprite->stopAllActions();
    const bool chosen = hero == i + 1;
    // The chosen hero stands in front of the others, below the middle one's home.
    eng::Vec2 target = chosen ? eng::Vec2(0.5f * tile.width, 0.45f * tile.height)
                              : eng::Vec2(figures[i].homeX * tile.width, 0.6f * tile.height);
    sprite->setLocalZOrder(chosen ? kFigureZ + 1 : kFigureZ);
    sprite->runAction(eng::MoveTo::create(kFigureMoveSeconds, target));
  }
}

}  // namespace game
