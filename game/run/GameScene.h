#pragma once

#include "engine/Scene.h"

namespace game {

// Placeholder until the scene's own content lands: a scene layer that shows its name.
class GameScene : public eng::ColorLayer {
 public:
  static eng::Scene* createScene();
  static GameScene* create();
  bool init() override;
  const char* layerClassName() const override { return "GameScene"; }
};

}  // namespace game
