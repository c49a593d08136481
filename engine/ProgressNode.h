#pragma once

#include <algorithm>

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace eng {

// Shows part of a sprite: a bar that grows from its midpoint along the change rate, or a radial
// sweep clockwise from twelve o'clock around the midpoint. Percentage 0..100.
class ProgressNode : public Node {
 public:
  enum class Type { Bar, Radial };
  static ProgressNode* create(Sprite* sprite);
  bool initWithSprite(Sprite* sprite);

  void setType(Type type) { type_ = type; }
  Type getType() const { return type_; }
  void setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }
  float getPercentage() const { return percentage_; }
  // Bar: the fixed point of the growth (0..1 each axis); radial: the centre of the sweep.
  void setMidpoint(Vec2 midpoint) { midpoint_ = midpoint; }
  Vec2 getMidpoint() const { return midpoint_; }
  // Bar: how much each axis grows with the percentage (1, 0) = horizontal only.
  void setBarChangeRate(Vec2 rate) { barChangeRate_ = rate; }
  Vec2 getBarChangeRate() const { return barChangeRate_; }
  // Radial: counter-clockwise instead of clockwise.
  void setReverseDirection(bool reverse) { reverse_ = reverse; }
  bool isReverseDirection() const { return reverse_; }
  Sprite* getSprite() const { return sprite_.get(); }

  void setOpacity(uint8_t opacity) override;
  void setColor(Color3B color) override;
  void draw(Renderer& renderer, const Transform& nodeToWorld, uint8_t opacity, Color3B color) override;

 public:
  ProgressNode();

 protected:
  RefPtr<Sprite> sprite_;
  Type type_ = Type::Radial;
  float percentage_ = 0;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 barChangeRate_{1, 1};
  bool reverse_ = false;
};

}  // namespace eng
