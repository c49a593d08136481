#pragma once

#include "common/GameRuntime.h"
#include "engine/Scene.h"

// A running scene with one full-screen layer, the parent the HUD and the panels are built for.
struct HudStage {
  GameRuntime rt;
  eng::Scene* scene = nullptr;
  eng::ColorLayer* layer = nullptr;

  HudStage() { start(); }
  explicit HudStage(eng::HeadlessRuntime::Options options) : rt(std::move(options)) { start(); }

  float W() const { return layer->getContentSize().width; }
  float H() const { return layer->getContentSize().height; }

 private:
  void start() {
    scene = eng::Scene::create();
    layer = eng::ColorLayer::create(eng::Color4B{33, 30, 39, 255});
    scene->addChild(layer);
    rt.director().runWithScene(scene);
  }
};
