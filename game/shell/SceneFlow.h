#pragma once

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "game/shell/GameServices.h"

// How the game moves between its three scenes: always a fresh scene, faded in for 1.0 s through
// the scene-flow colour, which is also every scene layer's background.
namespace game {

inline constexpr eng::Color3B kSceneFlowColor{33, 30, 39};
inline constexpr eng::Color4B kSceneBackground{33, 30, 39, 255};
inline constexpr double kSceneFadeSeconds = 1.0;

// The scene of a scene class: an empty engine scene with one layer made by T::create(), or the
// scene alone when the layer cannot be made. The layer is given the running director's services:
// the one place a scene's services come from.
template <class T>
eng::Scene* createSceneWithLayer() {
  eng::Scene* scene = eng::Scene::create();
  if (!scene) return nullptr;
  T* layer = nullptr;
  if constexpr (requires(const GameServices& services) { T::create(services); }) {
    if (eng::Director* director = eng::Director::current()) layer = T::create(GameServices(director->services()));
  } else {
    layer = T::create();
  }
  if (layer) scene->addChild(layer);
  return scene;
}

// Replaces the running scene with a fresh T scene through the standard fade.
// A scene whose layer cannot be built (a picture it cannot do without is missing) would be an
// empty screen with no way out: the game stays where it is instead, with a log line.
template <class T>
void changeScene() {
  eng::Director* director = eng::Director::current();
  if (!director) return;
  eng::Scene* scene = T::createScene();
  if (!scene) return;
  if (scene->getChildrenCount() == 0) {
    eng::logLine("The next scene could not be built; the game stays on this one");
    return;  // the empty scene was never retained: the release pool frees it
  }
  director->replaceScene(scene, kSceneFadeSeconds, kSceneFlowColor);
}

}  // namespace game
