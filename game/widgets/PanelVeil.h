#pragma once

#include "engine/Node.h"

namespace game {

// A dark veil over the whole screen, drawn just before the panel that owns it, so that an open panel
// reads as one whole on top of the scene behind it. It is as dark as the share of its panel that is
// on screen, so it comes and goes with the panel's slide in and out. Everything drawn up to the veil
// is marked as a backdrop the renderer may keep while it does not change.
class PanelVeil : public eng::Node {
 public:
  // Added to the panel behind everything the panel draws; null when the panel is null.
  static PanelVeil* create(eng::Node* panel);

  static constexpr uint8_t kDarkestOpacity = 170;
  static constexpr int kZOrder = -1000;

  void draw(eng::Renderer& renderer, const eng::Transform& nodeToWorld, uint8_t opacity, eng::Color3B color) override;
};

}  // namespace game
