/*
 * Puts a gem picture on an island by way of the shared object builder.
 */
#include "game/run/GemShard.h"

#include "game/run/IslandObject.h"

namespace game {

GemShard* GemShard::createGem(eng::Sprite* island) {
  static const eng::PictureName kPicture("Gem.png");
  return createIslandObject<GemShard>(island, kPicture, 0.75f, 0.18f);
}

}  // namespace game
