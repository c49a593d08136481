#pragma once

#include <string>

#include "common/GameRuntime.h"
#include "engine/Scene.h"
#include "engine/services/MemoryProgressStore.h"

// A running scene with one full-screen layer standing in for the hub: the parent the hub's panels
// are built for. Store values are given before the first node is built.
struct HubPanelStage {
  GameRuntime rt;
  eng::Scene* scene = nullptr;
  eng::ColorLayer* layer = nullptr;

  explicit HubPanelStage(eng::MemoryProgressStore::Values values = {}, eng::Size screen = eng::Size(540, 960))
      : rt(optionsWith(std::move(values), screen)) {
    scene = eng::Scene::create();
    layer = eng::ColorLayer::create(eng::Color4B{33, 30, 39, 255});
    scene->addChild(layer);
    rt.director().runWithScene(scene);
  }

  float W() const { return layer->getContentSize().width; }
  float H() const { return layer->getContentSize().height; }

  // Where a tap on the middle of a node lands on screen.
  static eng::Vec2 centreOf(const eng::Node* node) {
    eng::Size size = node->getContentSize();
    return node->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
  }

  int stored(const std::string& key) const { return rt.store.getInteger(key, 0); }

 private:
  static eng::HeadlessRuntime::Options optionsWith(eng::MemoryProgressStore::Values values, eng::Size screen) {
    eng::HeadlessRuntime::Options options = gameRuntimeOptions();
    options.storeValues = std::move(values);
    options.screen = screen;
    return options;
  }
};
