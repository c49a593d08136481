#include "game/run/GemShard.h"

#include "game/run/IslandObject.h"

namespace game {

GemShard* GemShard::createGem(eng::Sprite* island) {
  return createIslandObject<GemShard>(island, "Gem.png", 0.75f, 0.18f);
}

}  // namespace game
