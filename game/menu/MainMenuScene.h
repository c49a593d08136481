#pragma once

#include "engine/Scene.h"

namespace game {

// Placeholder until the scene's own content lands: a scene layer that shows its name.
class MainMenuScene : public eng::ColorLayer {
 public:
  static eng::Scene* createScene();
  static MainMenuScene* create();
  bool init() override;
  const char* layerClassName() const override { return "MainMenuScene"; }
};

}  // namespace game
