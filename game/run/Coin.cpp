#include "game/run/Coin.h"

#include "engine/Action.h"
#include "game/run/IslandObject.h"

namespace game {

Coin* Coin::create(eng::Sprite* island) {
  static const eng::PictureName kPicture("Coin0.png");
  Coin* coin = createIslandObject<Coin>(island, kPicture, 0.75f, 0.225f);
  if (!coin) return nullptr;
  // Its turning frames, numbered once: every coin on a new row of islands turns through them.
  static const std::vector<eng::PictureName> kTurningFrames{
      eng::PictureName("Coin2.png"), eng::PictureName("Coin3.png"), eng::PictureName("Coin4.png"),
      eng::PictureName("Coin5.png"), eng::PictureName("Coin6.png"), eng::PictureName("Coin7.png"),
      eng::PictureName("Coin1.png")};
  coin->runAction(eng::RepeatForever::create(eng::FrameAnimation::create(kTurningFrames, 0.05)));
  return coin;
}

}  // namespace game
