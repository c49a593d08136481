#include "game/run/Coin.h"

#include "engine/Action.h"
#include "game/run/IslandObject.h"

namespace game {

Coin* Coin::create(eng::Sprite* island) {
  static const eng::PictureName kPicture("Coin0.png");
  Coin* coin = createIslandObject<Coin>(island, kPicture, 0.75f, 0.225f);
  if (!coin) return nullptr;
  coin->runAction(eng::RepeatForever::create(eng::FrameAnimation::create(
      {"Coin2.png", "Coin3.png", "Coin4.png", "Coin5.png", "Coin6.png", "Coin7.png", "Coin1.png"}, 0.05)));
  return coin;
}

}  // namespace game
