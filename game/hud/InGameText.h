#pragma once

#include <string>

#include "engine/Sprite.h"
#include "game/shell/GameServices.h"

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
  static InGameText* createMoneyLabel(eng::Node* layer, eng::Vec2 position, int amount, const GameServices& services);
  // Adds the gems it shows (1, or 2 with the double-gem upgrade) to the stored total and flushes.
  static InGameText* createGemLabel(eng::Node* layer, eng::Vec2 position, const GameServices& services);

  // A blow's number over a combatant: added to `owner` at its centre, it drifts sideways by up to
  // 30 % of the area's width either way and hops down out of sight in half a second.
  static void showBlowNumber(eng::Node* owner, const std::string& text, float fontSize, eng::Color3B color,
                             eng::Size area, const GameServices& services);

  InGameText() = default;

 private:
  static InGameText* createWithIcon(const eng::PictureName& iconImage, eng::Node* layer, eng::Vec2 position, int count);
};

}  // namespace game
