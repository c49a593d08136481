/*
 * Starts a real hub scene for the tests and gives them short ways to tap, wait, listen and read
 * the store. Options go in before construction, because the hub loads its values as it is built,
 * and one frame runs before a test sees it.
 */
#pragma once

#include <string>
#include <vector>

#include "common/GameRuntime.h"
#include "game/hub/ShopScene.h"
#include "game/shell/StoreKeys.h"

// A hub running on the headless engine, entered the way the game enters it: fresh from the store.
struct HubFixture {
  explicit HubFixture(eng::HeadlessRuntime::Options options = defaultOptions()) : rt(options) {
    rt.director().runWithScene(game::ShopScene::createScene());
    rt.frames(1);
  }
  static eng::HeadlessRuntime::Options defaultOptions() {
    eng::HeadlessRuntime::Options options = gameRuntimeOptions();
    options.storeValues[game::storeKey(game::StoreKey::SelectedHero)] = 1;
    return options;
  }
  static eng::HeadlessRuntime::Options withStore(eng::MemoryProgressStore::Values values) {
    eng::HeadlessRuntime::Options options = defaultOptions();
    // Given values are laid over the defaults, so a test may replace the stored hero 1.
    for (const auto& [key, value] : values) options.storeValues[key] = value;
    return options;
  }
  game::ShopScene* hub() {
    eng::Scene* scene = rt.director().getRunningScene();
    // Null once another scene is running or the scene is empty.
    return scene->getChildrenCount() ? dynamic_cast<game::ShopScene*>(scene->getChildren()[0]) : nullptr;
  }
  std::string runningLayer() {
    eng::Scene* scene = rt.director().getRunningScene();
    if (!scene || !scene->getChildrenCount()) return "";
    auto* layer = dynamic_cast<eng::ColorLayer*>(scene->getChildren()[0]);
    return layer ? layer->layerClassName() : "";
  }
  int stored(game::StoreKey key) { return rt.store.getInteger(game::storeKey(key), 0); }
  // Reading also empties the record, so each call returns what was heard since the last one.
  std::vector<std::string> takeSounds() {
    std::vector<std::string> events = rt.audio.events();
    rt.audio.clear();
    return events;
  }
  // A tap, then the panel's slide in or out.
  void tapAndSettle(const eng::Node* node) {
    rt.tapNode(node);
    rt.advance(0.5);
  }
  GameRuntime rt;
};

inline const std::vector<std::string> kClickOnly{"sound Click.wav"};
