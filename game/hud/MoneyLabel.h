#pragma once

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace game {

// The coin counter at the top right of the run and of the hub.
class MoneyLabel : public eng::Sprite {
 public:
  // Sized and placed for the layer; the caller adds it. Null when an image cannot be loaded.
  static MoneyLabel* create(eng::Node* layer);
  // Shows the amount and pulses the coin icon, even when the amount has not changed.
  void updateMoneyLabel(int amount);

  // The tag of the icon's pulse.
  static constexpr int kPulseTag = 30101;

  eng::Label* amountLabel = nullptr;
  eng::Sprite* coinIcon = nullptr;

  MoneyLabel() = default;

 private:
  bool createVisualElements();
  float coinIconScale = 1;
};

}  // namespace game
