#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/services/ScriptedRandom.h"
#include "game/hub/ShopScene.h"
#include "game/menu/MainMenuScene.h"
#include "game/run/GameScene.h"
#include "game/shell/StoreKeys.h"
#include "reliability/GameRig.h"

using game::StoreKey;
using game::storeKey;

namespace {

long eventCount() {
  const char* value = std::getenv("TARNWOLD_LONG");
  return value && *value ? 10'000'000 : 1'000'000;
}

// A rectangle on screen where something can be touched.
struct Target {
  float x0, y0, x1, y1;
};

void collectTargets(const eng::Node* node, std::vector<Target>& out) {
  if (!node->isVisible()) return;
  eng::Size s = node->getContentSize();
  if (s.width > 0 && s.height > 0) {
    eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    out.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  for (const eng::Node* child : node->getChildren()) collectTargets(child, out);
}

// Touch streams as fingers make them and as they should never come: several fingers at once, a
// move or an end for a finger that never went down, a second "began" for a finger already down,
// points on the game's nodes, anywhere on the screen and well outside it, during fades, panel
// slides and fights alike.
class TouchStorm {
 public:
  TouchStorm(reliability::GameRig& rig, long seed) : rig_(rig), random_(seed) {}

  void refreshTargets() {
    targets_.clear();
    if (eng::Scene* scene = rig_.director().getRunningScene()) collectTargets(scene, targets_);
  }

  eng::Vec2 point() {
    eng::Size screen = rig_.director().getWinSize();
    long kind = draw(100);
    if (kind < 60 && !targets_.empty()) {
      const Target& t = targets_[static_cast<size_t>(draw(static_cast<long>(targets_.size())))];
      return eng::Vec2(t.x0 + (t.x1 - t.x0) * fraction(), t.y0 + (t.y1 - t.y0) * fraction());
    }
    if (kind < 85) return eng::Vec2(screen.width * fraction(), screen.height * fraction());
    return eng::Vec2(screen.width * (2 * fraction() - 0.5f), screen.height * (2 * fraction() - 0.5f));
  }

  // One event; returns its kind for the tally.
  const char* next() {
    const int finger = static_cast<int>(draw(3));
    const bool down = fingersDown_.count(finger) > 0;
    const long roll = draw(100);
    eng::Vec2 at = point();
    eng::Director& director = rig_.director();
    if (roll < 2) {
      static constexpr eng::KeyCode kKeys[] = {eng::KeyCode::Left,   eng::KeyCode::Up,     eng::KeyCode::Right,
                                               eng::KeyCode::Digit1, eng::KeyCode::Digit2, eng::KeyCode::Digit3,
                                               eng::KeyCode::Escape, eng::KeyCode::Return, eng::KeyCode::P};
      director.keyPressed(kKeys[draw(9)]);
      return "key";
    }
    // Mostly well-formed: down, a few moves, up; sometimes out of order.
    const bool wellFormed = roll < 90;
    if ((!down && wellFormed) || (!wellFormed && roll < 93)) {
      director.touchBegan(finger, at);
      fingersDown_.insert(finger);
      return "began";
    }
    if (roll < 60 || (!wellFormed && roll < 96)) {
      director.touchMoved(finger, at);
      return "moved";
    }
    fingersDown_.erase(finger);
    if (roll < 85 || (!wellFormed && roll < 98)) {
      director.touchEnded(finger, at);
      return "ended";
    }
    director.touchCancelled(finger, at);
    return "cancelled";
  }

  long draw(long below) { return random_.next() % below; }
  float fraction() { return static_cast<float>(draw(10001)) / 10000.0f; }

 private:
  reliability::GameRig& rig_;
  eng::ScriptedRandom random_;
  std::vector<Target> targets_;
  std::set<int> fingersDown_;
};

int openHubPanels(const game::ShopScene* hub) {
  return int(hub->heroPanelOpen) + int(hub->shopPanelOpen) + int(hub->achievementsPanelOpen) +
         int(hub->cursePanelOpen);
}

}  // namespace

// A million touches (ten million with TARNWOLD_LONG=1) on the menu, the hub and its panels and
// runs: nothing crashes, the balances never go below zero, the hub never shows two panels at once
// and exactly one of the game's three scenes is always running.
TEST(WildInputHarness, MillionTouchesKeepTheGameWhole) {
  reliability::RigOptions options;
  options.seed = 777;
  // Enough to buy now and then, so that purchases are part of the storm.
  options.storeValues[storeKey(StoreKey::Money)] = 5000;
  options.storeValues[storeKey(StoreKey::Gem)] = 60;
  options.storeValues[storeKey(StoreKey::BatsKilled)] = 120;
  reliability::GameRig rig(options);
  ASSERT_TRUE(rig.launch()) << rig.failure;
  TouchStorm storm(rig, 99);

  const long events = eventCount();
  std::map<std::string, long> perScene, perKind;
  std::map<std::string, long> panelFrames;
  std::set<std::string> scenesSeen;
  long frames = 0, sceneChanges = 0;
  std::string lastScene = rig.layerName();
  int lowestMoney = rig.stored(storeKey(StoreKey::Money)), lowestGems = rig.stored(storeKey(StoreKey::Gem));

  auto check = [&](long event) {
    const std::string scene = rig.layerName();
    ASSERT_TRUE(scene == "MainMenuScene" || scene == "ShopScene" || scene == "GameScene")
        << "event " << event << ": the running scene is \"" << scene << "\"";
    ASSERT_EQ(rig.director().getRunningScene()->getChildrenCount(), 1u) << "event " << event;
    if (scene != lastScene) {
      ++sceneChanges;
      lastScene = scene;
    }
    scenesSeen.insert(scene);
    const int money = rig.stored(storeKey(StoreKey::Money));
    const int gems = rig.stored(storeKey(StoreKey::Gem));
    lowestMoney = std::min(lowestMoney, money);
    lowestGems = std::min(lowestGems, gems);
    ASSERT_GE(money, 0) << "event " << event;
    ASSERT_GE(gems, 0) << "event " << event;
    if (game::ShopScene* hub = rig.hub()) {
      ASSERT_LE(openHubPanels(hub), 1) << "event " << event;
      ASSERT_TRUE(!hub->skillInfoOpen || hub->heroPanelOpen) << "event " << event;
      if (hub->heroPanelOpen) ++panelFrames[hub->skillInfoOpen ? "skill info" : "heroes"];
      if (hub->shopPanelOpen) ++panelFrames["upgrades"];
      if (hub->achievementsPanelOpen) ++panelFrames["achievements"];
      if (hub->cursePanelOpen) ++panelFrames["curse"];
    } else if (game::MainMenuScene* menu = rig.menu()) {
      if (menu->aboutPanelOpen) ++panelFrames["about"];
    } else if (game::GameScene* run = rig.run()) {
      if (run->paused) ++panelFrames["pause"];
      if (run->gameOverTable) ++panelFrames["game over"];
    }
  };

  storm.refreshTargets();
  for (long event = 0; event < events; ++event) {
    ++perScene[rig.layerName()];
    ++perKind[storm.next()];
    // Between events: nothing (several touches in one frame), a frame, or a pause of up to 1.5 s.
    const long pace = storm.draw(100);
    int framesNow = pace < 55 ? 0 : pace < 97 ? 1 : 1 + static_cast<int>(storm.draw(90));
    for (int f = 0; f < framesNow; ++f) {
      rig.frames(1);
      ++frames;
      check(event);
      if (HasFatalFailure()) return;
    }
    if (framesNow > 0 && event % 4 == 0) storm.refreshTargets();
    if (event % 200 == 0) rig.clearRecords();  // the recording services would grow without end
  }

  std::printf("wild input: %ld events (", events);
  for (const auto& [kind, n] : perKind) std::printf("%s %ld, ", kind.c_str(), n);
  std::printf("), %ld frames, %ld scene changes; events per scene:", frames, sceneChanges);
  for (const auto& [scene, n] : perScene) std::printf(" %s %ld", scene.c_str(), n);
  std::printf("; frames with a panel open:");
  for (const auto& [panel, n] : panelFrames) std::printf(" %s %ld", panel.c_str(), n);
  std::printf("; lowest coins %d, lowest gems %d\n", lowestMoney, lowestGems);
  EXPECT_EQ(scenesSeen.size(), 3u);
  for (const char* panel : {"heroes", "skill info", "upgrades", "achievements", "curse", "about", "pause", "game over"})
    EXPECT_GT(panelFrames[panel], 0) << panel << " was never open";
}
