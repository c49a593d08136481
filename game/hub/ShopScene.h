#pragma once

#include "engine/Scene.h"

namespace game {

// Placeholder until the scene's own content lands: a scene layer that shows its name.
class ShopScene : public eng::ColorLayer {
 public:
  static eng::Scene* createScene();
  static ShopScene* create();
  bool init() override;
  const char* layerClassName() const override { return "ShopScene"; }
};

}  // namespace game
