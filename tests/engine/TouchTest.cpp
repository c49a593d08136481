/*
 * Checks how a touch travels through a scene: which listeners are asked, in what order, who hears
 * the rest of it, and when a button counts it as a click. Logging listeners append to one shared
 * vector of strings, so a test can compare the whole sequence of calls at once. A test has to
 * create its runtime first, since each listener registers with the dispatcher of the current
 * director.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/UIButton.h"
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

  // The callbacks capture this, so the object must stay at one address for as long as its listener
  // can be called. A vector that holds several of these therefore stores pointers, not values that
  // would move as it grows.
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

// Swallowing takes effect only together with a claim: top has swallowTouches set but returns
// false, so the touch passes on, and the move and the end go to below alone.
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

// Draw order is behind (-1), parent, front (1), and the touch runs the other way. No listener
// claims it, so it visits all three even though each is set to swallow.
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

// Listeners all over a tree (nested, negative z, equal z, a z changed after adding, two on one node,
// one on a node outside the scene, one disabled) are asked in the reverse of the order the tree is drawn.
TEST(TouchTest, ListenersAreAskedInReverseDrawOrderAllOverTheTree) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  std::vector<std::string> events;
  std::vector<std::unique_ptr<Listening>> all;
  auto add = [&](Node* parent, int z, const std::string& name) {
    all.push_back(std::make_unique<Listening>(parent, z, name, false, false, events));
    return all.back()->node;
  };
  Node* layer = add(scene, 0, "layer");
  Node* world = add(layer, -2, "world");
  for (int i = 0; i < 4; ++i) {
    // Islands 0 and 2 get z -1, islands 1 and 3 get 1, so each z is shared by two siblings and
    // their order among themselves is tested as well.
    Node* island = add(world, i % 2 ? 1 : -1, "island" + std::to_string(i));
    add(island, 0, "islandChild" + std::to_string(i));
    Node* plain = Node::create();  // no listener of its own, one below it
    island->addChild(plain, -3);
    add(plain, 5, "deep" + std::to_string(i));
  }
  Node* hud = add(layer, 10, "hud");
  add(hud, 0, "buttonA");
  Node* b = add(hud, 0, "buttonB");
  add(hud, 0, "buttonC");
  // buttonB went in between A and C at the same z. Moved to -1, it is drawn before hud itself, so
  // it must now be asked after hud.
  b->setLocalZOrder(-1);
  all.push_back(std::make_unique<Listening>(hud, 0, "second on hud", false, false, events));
  // Constructing a Listening ties its listener to a new node, so it is unregistered and added
  // again on hud to give that node two. The RefPtr keeps the listener alive in between.
  runtime.director().getTouchDispatcher().removeListener(all.back()->listener.get());
  runtime.director().getTouchDispatcher().addListener(all.back()->listener.get(), hud);
  all.back()->node->removeFromParent();
  all.back()->node = nullptr;  // its listener is the hud's now
  RefPtr<Node> outside(Node::create());
  add(outside.get(), 0, "outside");
  add(layer, 3, "disabled");
  all.back()->listener->enabled = false;

  // The reference: the tree walked in draw order, read backwards; one node's listeners as they came.
  std::vector<Node*> drawn;
  scene->forEachInDrawOrder([&](Node* n) { drawn.push_back(n); });
  std::vector<std::string> expected;
  for (auto n = drawn.rbegin(); n != drawn.rend(); ++n) {
    for (const auto& l : all)
      if (l->node == *n && l->listener->enabled) expected.push_back(l->name + " began");
    // The listener moved to hud has a null node and matches nothing in the loop above, so it is
    // put in by hand after hud's own, which was registered first.
    if (*n == hud) expected.push_back("second on hud began");
  }
  runtime.touchBegan(Vec2(1, 1));
  EXPECT_EQ(events, expected);
}

TEST(TouchTest, ListenerRemovedWithItsNodeDuringDispatch) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  std::vector<std::string> events;
  // Since top declines the touch, below would be next in line; its removal in mid-dispatch must be
  // noticed before its turn. The Listening itself stays until after the tap, with its reference to
  // the listener.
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
    // movesOn is read only when moves is set. endsOn is also the target of the second move, so the
    // finger lifts where it last moved to.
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
    // The cancelled row has the same flags as the first one and is told apart by its name alone,
    // so renaming it would turn it into a plain press and release.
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
