#pragma once

#include "engine/Label.h"
#include "engine/Services.h"
#include "engine/Sprite.h"

namespace game {

// A counter in a frame: an icon and a number. The hub's gem counter; its number is the hub's gem
// balance while the hub is shown.
class PickableLabel : public eng::Sprite {
 public:
  static constexpr int kGems = 1;
  static constexpr int kRelicShards = 2;

  // Reads its starting number from the store (gems or relic shards); the caller adds it.
  static PickableLabel* create(eng::Node* layer, eng::Vec2 position, int counterKind, const eng::ProgressStore& store);
  // The number and its text change together.
  void showValue(int value);

  int counterKind = kGems;
  int counterValue = 0;
  eng::Label* countLabel = nullptr;
};

}  // namespace game
