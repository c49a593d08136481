#include "game/widgets/PanelVeil.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/Renderer.h"

namespace game {

PanelVeil* PanelVeil::create(eng::Node* panel) {
  if (!panel) return nullptr;
  auto* veil = new (std::nothrow) PanelVeil();
  if (!eng::autoreleaseIfInitialised(veil, veil && veil->init())) return nullptr;
  // In the panel's own space at the origin: the veil's box is the panel's.
  veil->setAnchorPoint(eng::Vec2(0, 0));
  veil->setPosition(0, 0);
  veil->setContentSize(panel->getContentSize());
  veil->setColor(eng::Color3B{0, 0, 0});
  panel->addChild(veil, kZOrder);
  return veil;
}

void PanelVeil::draw(eng::Renderer& renderer, const eng::Transform& nodeToWorld, uint8_t opacity, eng::Color3B color) {
  if (opacity == 0) return;
  // The scene at the root of the tree covers the screen.
  const eng::Node* root = this;
  while (root->getParent()) root = root->getParent();
  const eng::Size screen = root->getContentSize();
  const float bottom = nodeToWorld.apply(eng::Vec2(0, 0)).y;
  const float top = nodeToWorld.apply(eng::Vec2(0, getContentSize().height)).y;
  const float height = std::abs(top - bottom);
  if (height <= 0 || screen.height <= 0) return;
  const float onScreen = std::clamp(std::min(std::max(top, bottom), screen.height) - std::max(std::min(top, bottom), 0.0f), 0.0f, height);
  const float alpha = kDarkestOpacity * (onScreen / height) * (opacity / 255.0f);
  if (alpha < 1) return;
  renderer.fillRect(eng::Rect(0, 0, screen.width, screen.height),
                    eng::Color4B{color.r, color.g, color.b, static_cast<uint8_t>(alpha + 0.5f)});
  // What the veil covers holds still while its panel is up (the world paused, the hub waiting):
  // that picture, the veil with it, may be kept and copied back instead of drawn again.
  renderer.backdropEndsHere();
}

}  // namespace game
