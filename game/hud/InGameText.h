#pragma once

#include "engine/Sprite.h"

namespace game {

// A short-lived floating reward over the hero: a coin with an amount, or a gem with a count. It rises
// and removes itself after half a second. The gem text also banks its gems in the progress store.
class InGameText : public eng::Sprite {
 public:
  static constexpr double kLifeSeconds = 0.5;
  // The dark rim of every floating number (rewards, blows, heals), so it reads over the hero, the
  // monster and the fire ball alike.
  static constexpr eng::Color4B kOutline{20, 16, 26, 255};

  // Sized for the layer, placed at position; the caller adds it to a parent. Null without the image.
  static InGameText* createMoneyLabel(eng::Node* layer, eng::Vec2 position, int amount);
  // Adds the gems it shows (1, or 2 with the double-gem upgrade) to the stored total and flushes.
  static InGameText* createGemLabel(eng::Node* layer, eng::Vec2 position);

  InGameText() = default;

 private:
  static InGameText* createWithIcon(const char* iconImage, eng::Node* layer, eng::Vec2 position, int count);
};

}  // namespace game
