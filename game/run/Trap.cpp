/*
 * Builds a trap of random kind on an island and plays its spring. The kind is drawn while the
 * picture is being named, so create settles both in one call.
 */
#include "game/run/Trap.h"

#include <new>

#include "engine/Action.h"

namespace game {

Trap* Trap::create(eng::Sprite* island, const GameServices& services) {
  Trap* trap = new (std::nothrow) Trap();
  if (!trap) return nullptr;
  if (!eng::autoreleaseIfInitialised(trap, trap->initWithFile(trap->getTrapImageName(services)))) return nullptr;
  float w = island->getContentSize().width;
  trap->setPosition(0.5f * w, 0.75f * w);
  trap->setScale(0.225f * w / trap->getContentSize().width);
  return trap;
}

std::string Trap::getTrapImageName(const GameServices& services) {
  static const char* const kImages[] = {"Trap1.png", "Lava.png", "PoisonTrap.png"};
  // The roll is both the kind and the index into the pictures, so their order must follow kSpike,
  // kLava, kPoison.
  trapKind = static_cast<int>(services.randomBelow(3));
  return kImages[trapKind];
}

void Trap::performTrapActions(eng::AudioPlayer& audio) {
  if (trapKind != kSpike) return;
  audio.playEffect("SpikeTrap.wav");
  static const std::vector<eng::PictureName> kSpikeFrames{eng::PictureName("Trap2.png"), eng::PictureName("Trap3.png"),
                                                          eng::PictureName("Trap2.png"), eng::PictureName("Trap1.png")};
  // Ends on the picture the spikes started with, after four frames of 0.1 s.
  runAction(eng::FrameAnimation::create(kSpikeFrames, 0.1));
}

}  // namespace game
