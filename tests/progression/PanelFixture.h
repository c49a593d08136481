#pragma once

#include "common/GameRuntime.h"
#include "engine/Scene.h"
#include "game/shell/SceneFlow.h"

// A running scene with a plain layer standing for the hub the panels are shown on.
struct HubLayerFixture {
  explicit HubLayerFixture(eng::HeadlessRuntime::Options options = gameRuntimeOptions()) : rt(std::move(options)) {
    scene = eng::Scene::create();
    rt.director().runWithScene(scene);
    hub = eng::ColorLayer::create(game::kSceneBackground);
    scene->addChild(hub);
  }

  // The centre of a node's box on screen: where a finger taps it.
  static eng::Vec2 centreOnScreen(const eng::Node* node) {
    eng::Size s = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
  }

  GameRuntime rt;
  eng::Scene* scene = nullptr;
  eng::ColorLayer* hub = nullptr;
};

inline eng::HeadlessRuntime::Options optionsAt(eng::LocalTime time, eng::MemoryProgressStore::Values values = {},
                                               bool adsReady = true) {
  eng::HeadlessRuntime::Options options = gameRuntimeOptions();
  options.time = time;
  options.storeValues = std::move(values);
  options.adsReady = adsReady;
  return options;
}

inline eng::HeadlessRuntime::Options optionsWithScreen(eng::Size screen) {
  eng::HeadlessRuntime::Options options = gameRuntimeOptions();
  options.screen = screen;
  return options;
}

// A node's whole box on screen.
inline eng::Rect screenBox(const eng::Node* node) {
  eng::Size s = node->getContentSize();
  return node->getNodeToWorldTransform().applyToRect(eng::Rect(0, 0, s.width, s.height));
}

inline bool insideScreen(const eng::Rect& box, eng::Size screen) {
  constexpr float kSlack = 0.01f;
  return box.minX() >= -kSlack && box.minY() >= -kSlack && box.maxX() <= screen.width + kSlack &&
         box.maxY() <= screen.height + kSlack;
}
