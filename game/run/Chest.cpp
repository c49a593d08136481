/*
 * Builds a chest through the shared island-object helper and plays out its taking.
 */
#include "game/run/Chest.h"

#include "engine/Action.h"
#include "game/run/IslandObject.h"

namespace game {

Chest* Chest::create(eng::Sprite* island) {
  static const eng::PictureName kPicture("Chest1.png");
  return createIslandObject<Chest>(island, kPicture, 0.9f, 0.225f);
}

void Chest::chestActions(eng::AudioPlayer& audio) {
  audio.playEffect("Chest.wav");
  setTexture("Chest2.png");
  // The open chest shows for 0.25 s, fades for 0.25 s, then leaves its parent.
  runAction(eng::Sequence::make(eng::Delay::create(0.25), eng::FadeTo::create(0.25, 0), eng::RemoveSelf::create()));
}

}  // namespace game
