/*
 * Checks how the director handles scene changes, a stopped loop and the question of how long
 * nothing will happen. The tests drive it through a headless runtime at 60 frames a second and
 * watch it from outside, through tick counters, touches and the number of scenes alive. During a
 * fade two scenes exist at once: the incoming one is already running, while the outgoing one is
 * stopped but kept until the fade ends.
 */
#include <gtest/gtest.h>

#include <limits>

#include "common/CountingNode.h"
#include "engine/Action.h"
#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRuntime.h"

using namespace eng;

namespace {
// Counted from each test's start, so that a scene leaked elsewhere cannot fail this test.
struct CountingScene : Scene {
  static int total;
  CountingScene() { ++total; }
  ~CountingScene() override { --total; }
  static CountingScene* create() { return createAutoreleased<CountingScene>(); }
};
int CountingScene::total = 0;
}  // namespace

TEST(DirectorTest, FadeIgnoresTouchesAndReleasesTheOutgoingSceneAfterIt) {
  HeadlessRuntime runtime;
  // The checks below use the difference from this value, not the total itself.
  const int before = CountingScene::total;
  Director& director = runtime.director();
  director.runWithScene(CountingScene::create());
  EXPECT_FALSE(director.isTransitioning());
  runtime.frames(1);
  EXPECT_EQ(CountingScene::total - before, 1);

  Scene* next = CountingScene::create();
  int touches = 0;
  auto* listener = TouchListener::create();
  listener->onTouchBegan = [&](Touch&) { ++touches; return true; };
  director.getTouchDispatcher().addListener(listener, next);
  director.replaceScene(next, 1.0, Color3B{33, 30, 39});
  EXPECT_EQ(director.getRunningScene(), next);
  EXPECT_TRUE(next->isRunning());
  // One frame short of the 60 the fade lasts: the tap must still be ignored and both scenes must
  // still exist.
  runtime.frames(59);
  EXPECT_TRUE(director.isTransitioning());
  runtime.tap(Vec2(5, 5));
  EXPECT_EQ(touches, 0);
  EXPECT_EQ(CountingScene::total - before, 2);
  runtime.frames(1);  // exactly 1.0 s
  EXPECT_FALSE(director.isTransitioning());
  EXPECT_EQ(CountingScene::total - before, 1);
  runtime.tap(Vec2(5, 5));
  EXPECT_EQ(touches, 1);
}

TEST(DirectorTest, StoppedLoopFreezesTimeUntilRestarted) {
  HeadlessRuntime runtime;
  Director& director = runtime.director();
  Scene* scene = Scene::create();
  director.runWithScene(scene);
  int ticks = 0;
  scene->schedule([&](float) { ++ticks; }, 0.02, "clock");
  runtime.advance(1.0);
  director.stopAnimation();
  // Five seconds of a running loop would add 250 ticks. The final count of 100 also shows that the
  // stopped time is not made up after the restart.
  runtime.advance(5.0);
  EXPECT_EQ(ticks, 50);
  director.startAnimation();
  runtime.advance(1.0);
  EXPECT_EQ(ticks, 100);
}

TEST(DirectorTest, OutgoingSceneStopsAtOnceSoItsClockCannotRunTwice) {
  HeadlessRuntime runtime;
  Director& director = runtime.director();
  Scene* first = Scene::create();
  director.runWithScene(first);
  int ticks = 0;
  first->schedule([&](float) { ++ticks; }, 0.02, "clock");
  runtime.advance(0.1);
  director.replaceScene(Scene::create(), 1.0, Color3B{33, 30, 39});
  // The outgoing scene outlives this second of fading, and a clock left running in it would reach
  // 55 instead of staying at 5.
  runtime.advance(1.0);
  EXPECT_EQ(ticks, 5);
}

// How long a window may sleep: as long as no frame can change anything without input. A timed
// callback bounds it by its next firing; a per-frame callback, a running action or a fade leave no
// sleep at all; a paused node's callbacks wait for nothing.
TEST(DirectorTest, QuietSecondsAheadLastUntilTheNextThingThatCanChange) {
  HeadlessRuntime runtime;
  Director& director = runtime.director();
  constexpr double kNever = std::numeric_limits<double>::infinity();
  Scene* scene = Scene::create();
  director.runWithScene(scene);
  EXPECT_EQ(director.quietSecondsAhead(), kNever) << "nothing waits";

  Node* ticking = Node::create();
  scene->addChild(ticking);
  ticking->schedule([](float) {}, 0.1, "tick");
  EXPECT_NEAR(director.quietSecondsAhead(), 0.1, 1e-9);
  // Three frames are 0.05 s, half of the timer's interval, so the other half remains.
  runtime.frames(3);
  EXPECT_NEAR(director.quietSecondsAhead(), 0.05, 1e-9);
  runtime.frames(3);  // fired at the sixth frame
  EXPECT_NEAR(director.quietSecondsAhead(), 0.1, 1e-9);

  ticking->scheduleOnce([](float) {}, 0.04, "soon");
  EXPECT_NEAR(director.quietSecondsAhead(), 0.04, 1e-9);
  // These 0.05 s outlast the one-shot's 0.04 s, so the repeating timer, now halfway through its
  // interval, sets the bound again.
  runtime.frames(3);
  EXPECT_NEAR(director.quietSecondsAhead(), 0.05, 1e-9) << "the one-shot has fired and gone";

  ticking->pause();
  EXPECT_EQ(director.quietSecondsAhead(), kNever) << "a paused node's callbacks";
  ticking->resume();

  ticking->scheduleUpdate();
  EXPECT_EQ(director.quietSecondsAhead(), 0) << "a per-frame callback";
  ticking->unscheduleUpdate();
  // No frame has run since the timer was halfway, and neither the pause nor the per-frame callback
  // has reset what it had elapsed.
  EXPECT_NEAR(director.quietSecondsAhead(), 0.05, 1e-9);

  ticking->runAction(MoveBy::create(0.1, Vec2(10, 0)));
  EXPECT_EQ(director.quietSecondsAhead(), 0) << "a running action";
  // The move ends on the sixth of these frames. The timer had 0.05 s left, so it fires on the
  // third and has 4 frames of its next interval behind it at the end.
  runtime.frames(7);
  EXPECT_NEAR(director.quietSecondsAhead(), 0.1 - 4.0 / 60, 1e-9) << "the action has ended";

  director.replaceScene(Scene::create(), 0.5, Color3B{0, 0, 0});
  EXPECT_EQ(director.quietSecondsAhead(), 0) << "a fade";
  // Longer than the 0.5 s fade, so the old scene is gone and its repeating timer no longer sets a
  // bound.
  runtime.advance(0.6);
  EXPECT_EQ(director.quietSecondsAhead(), kNever) << "the new scene waits for nothing";
}
