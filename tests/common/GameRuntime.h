#pragma once

#include "engine/backends/headless/HeadlessRuntime.h"
#include "game/shell/GameServices.h"

// The headless engine with the game's generated assets: what every game test runs on.
inline eng::HeadlessRuntime::Options gameRuntimeOptions() {
  eng::HeadlessRuntime::Options options;
  options.assetRoot = TARNWOLD_ASSET_DIR;
  return options;
}

struct GameRuntime : eng::HeadlessRuntime {
  GameRuntime() : eng::HeadlessRuntime(gameRuntimeOptions()) {}
  explicit GameRuntime(eng::HeadlessRuntime::Options options) : eng::HeadlessRuntime(withAssets(std::move(options))) {}

  // The recording services, as the game's scenes and pieces are given them.
  game::GameServices services() { return game::GameServices(director().services()); }

 private:
  static eng::HeadlessRuntime::Options withAssets(eng::HeadlessRuntime::Options options) {
    if (options.assetRoot.empty()) options.assetRoot = TARNWOLD_ASSET_DIR;
    return options;
  }
};
