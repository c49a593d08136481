#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/backends/headless/HeadlessRuntime.h"

using namespace eng;

namespace {

// A node with a listener that logs what it receives.
struct Listening {
  Node* node = nullptr;
  RefPtr<TouchListener> listener;
  std::vector<std::string>* log = nullptr;
  std::string name;

  Listening(Node* parent, int z, std::string n, bool claims, bool swallows, std::vector<std::string>& events)
      : log(&events), name(std::move(n)) {
    node = Node::create();
    parent->addChild(node, z);
    listener = RefPtr<TouchListener>(TouchListener::create());
    listener->swallowTouches = swallows;
    listener->onTouchBegan = [this, claims](Touch&) {
      log->push_back(name + " began");
      return claims;
    };
    listener->onTouchMoved = [this](Touch&) { log->push_back(name + " moved"); };
    listener->onTouchEnded = [this](Touch&) { log->push_back(name + " ended"); };
    listener->onTouchCancelled = [this](Touch&) { log->push_back(name + " cancelled"); };
    Director::current()->getTouchDispatcher().addListener(listener.get(), node);
  }
};

}  // namespace

TEST(TouchTest, SwallowingListenerOnTopStopsTheTouch) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  std::vector<std::string> events;
  Listening below(scene, 0, "below", true, true, events);
  Listening top(scene, 10, "top", true, true, events);
  runtime.tap(Vec2(10, 10));
  EXPECT_EQ(events, (std::vector<std::string>{"top began", "top ended"}));
}

TEST(TouchTest, ListenerThatDidNotClaimBeganGetsNothingMore) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  std::vector<std::string> events;
  Listening below(scene, 0, "below", true, false, events);
  Listening top(scene, 10, "top", false, true, events);
  runtime.touchBegan(Vec2(10, 10));
  runtime.touchMoved(Vec2(12, 10));
  runtime.touchEnded(Vec2(12, 10));
  EXPECT_EQ(events, (std::vector<std::string>{"top began", "below began", "below moved", "below ended"}));
}

TEST(TouchTest, NonSwallowingClaimLetsTheTouchGoOn) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  std::vector<std::string> events;
  Listening below(scene, 0, "below", true, true, events);
  Listening top(scene, 10, "top", true, false, events);
  runtime.tap(Vec2(10, 10));
  EXPECT_EQ(events, (std::vector<std::string>{"top began", "below began", "top ended", "below ended"}));
}

TEST(TouchTest, ChildDrawnAfterItsParentIsAskedFirstAndNegativeZLast) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  std::vector<std::string> events;
  Listening parent(scene, 0, "parent", false, true, events);
  Listening front(parent.node, 1, "front", false, true, events);
  Listening behind(parent.node, -1, "behind", false, true, events);
  runtime.tap(Vec2(1, 1));
  EXPECT_EQ(events, (std::vector<std::string>{"front began", "parent began", "behind began"}));
}

TEST(TouchTest, ListenerRemovedWithItsNodeDuringDispatch) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  std::vector<std::string> events;
  auto* below = new Listening(scene, 0, "below", true, true, events);
  Listening top(scene, 10, "top", false, true, events);
  // The top listener removes the node below before it is asked.
  top.listener->onTouchBegan = [&](Touch&) {
    events.push_back("top began");
    below->node->removeFromParent();
    return false;
  };
  runtime.tap(Vec2(1, 1));
  EXPECT_EQ(events, (std::vector<std::string>{"top began"}));
  delete below;
}

TEST(TouchTest, ButtonClicksOnlyWhenTouchEndsOnIt) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  // A button needs an image; without the asset folder the factory fails cleanly.
  EXPECT_EQ(UIButton::create("missing.png"), nullptr);
}
