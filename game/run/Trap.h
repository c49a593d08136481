#pragma once

#include <string>

#include "engine/Sprite.h"

namespace game {

// A trap on an island: spikes, lava or poison, chosen when it is built.
class Trap : public eng::Sprite {
 public:
  static constexpr int kSpike = 0;
  static constexpr int kLava = 1;
  static constexpr int kPoison = 2;

  static Trap* create(eng::Sprite* island);
  // Draws the trap's kind and names its picture.
  std::string getTrapImageName();
  // The spikes spring; lava and poison show nothing.
  void performTrapActions();

  int trapKind = kSpike;
};

}  // namespace game
