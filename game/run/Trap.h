#pragma once

#include <string>

#include "engine/Services.h"
#include "engine/Sprite.h"
#include "game/shell/GameServices.h"

namespace game {

// A trap on an island: spikes, lava or poison, chosen when it is built.
class Trap : public eng::Sprite {
 public:
  static constexpr int kSpike = 0;
  static constexpr int kLava = 1;
  static constexpr int kPoison = 2;

  static Trap* create(eng::Sprite* island, const GameServices& services);
  // Draws the trap's kind and names its picture.
  std::string getTrapImageName(const GameServices& services);
  // The spikes spring; lava and poison show nothing.
  void performTrapActions(eng::AudioPlayer& audio);

  int trapKind = kSpike;
};

}  // namespace game
