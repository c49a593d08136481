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
  {
    HeadlessRuntime runtime;
    runtime.director().runWithScene(Scene::create());
    // A button needs an image; without the asset folder the factory fails cleanly.
    EXPECT_EQ(UIButton::create("missing.png"), nullptr);
  }
  // Where the finger goes down, where it moves (if anywhere) and where it is lifted.
  struct Case {
    const char* name;
    bool beginsOn, movesOn, endsOn, moves;
    int clicks;
  };
  const Case cases[] = {
      {"down and up on it", true, true, true, false, 1},
      {"down on it, up off it", true, false, false, true, 0},
      {"down on it, off and back, up on it", true, false, true, true, 1},
      {"down off it, up on it", false, true, true, true, 0},
      {"cancelled on it", true, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRuntime::Options options;
    options.assetRoot = TARNWOLD_ASSET_DIR;
    HeadlessRuntime runtime(options);
    Scene* scene = Scene::create();
    runtime.director().runWithScene(scene);
    UIButton* button = UIButton::create("Button.png");
    ASSERT_NE(button, nullptr);
    button->setPosition(200, 300);
    scene->addChild(button);
    int clicks = 0;
    button->addClickEventListener([&clicks](UIButton*) { ++clicks; });
    runtime.frames(1);
    const Vec2 on(200, 300), off(200 + button->getContentSize().width, 300);
    const bool cancelled = std::string(c.name) == "cancelled on it";
    runtime.director().touchBegan(0, c.beginsOn ? on : off);
    if (c.moves) runtime.director().touchMoved(0, c.movesOn ? on : off);
    if (c.moves) runtime.director().touchMoved(0, c.endsOn ? on : off);
    if (cancelled) {
      runtime.director().touchCancelled(0, on);
    } else {
      runtime.director().touchEnded(0, c.endsOn ? on : off);
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FALSE(button->isHighlighted());
  }
}
