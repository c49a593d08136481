#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRuntime.h"

using namespace eng;

namespace {

struct IntervalCase {
  double fps;
  double interval;
  double seconds;
  int expectedFirings;
};

// "Every0_02sAt60FpsFor1s": what each case is, in ctest's list and in a failure.
std::string caseName(const IntervalCase& c) {
  auto number = [](double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    for (char& ch : text)
      if (ch == '.') ch = '_';
    return text;
  };
  return "Every" + number(c.interval) + "sAt" + number(c.fps) + "FpsFor" + number(c.seconds) + "s";
}

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << caseName(c); }

class IntervalFiresPerElapsedInterval : public ::testing::TestWithParam<IntervalCase> {};

}  // namespace

TEST_P(IntervalFiresPerElapsedInterval, WhateverTheFrameRate) {
  const IntervalCase& c = GetParam();
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  int firings = 0;
  scene->schedule([&](float dt) {
    ++firings;
    EXPECT_FLOAT_EQ(dt, static_cast<float>(c.interval));
  }, c.interval, "clock");
  auto frames = static_cast<int>(c.seconds * c.fps + 0.5);
  for (int i = 0; i < frames; ++i) runtime.director().mainLoop(1.0 / c.fps);
  EXPECT_EQ(firings, c.expectedFirings) << c.fps << " fps, interval " << c.interval;
}

INSTANTIATE_TEST_SUITE_P(Table, IntervalFiresPerElapsedInterval,
                         ::testing::Values(IntervalCase{60, 0.02, 1.0, 50}, IntervalCase{23, 0.02, 1.0, 50},
                                           IntervalCase{60, 0.02, 10.0, 500}, IntervalCase{60, 1.0, 3.0, 3},
                                           IntervalCase{30, 0.1, 2.0, 20}, IntervalCase{7, 0.02, 1.0, 50}),
                         [](const ::testing::TestParamInfo<IntervalCase>& info) { return caseName(info.param); });

TEST(SchedulerTest, OneShotFiresOnceAfterItsDelay) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  int firedOnFrame = -1, firings = 0, frame = 0;
  scene->scheduleOnce([&](float) { firedOnFrame = frame; ++firings; }, 0.5, "land");
  for (frame = 1; frame <= 90; ++frame) runtime.frames(1);
  EXPECT_EQ(firedOnFrame, 30);
  EXPECT_EQ(firings, 1);
  EXPECT_FALSE(scene->isScheduled("land"));
}

TEST(SchedulerTest, CallbacksMayScheduleAndUnscheduleWhileRunning) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  int a = 0, b = 0, c = 0;
  scene->schedule([&](float) {
    ++a;
    if (a == 2) {
      scene->unschedule("b");
      scene->schedule([&](float) { ++c; }, 0.1, "c");
    }
    if (a == 4) scene->unschedule("a");  // itself
  }, 0.1, "a");
  scene->schedule([&](float) { ++b; }, 0.1, "b");
  runtime.advance(1.0);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 8);
}

// Scheduling a running key again keeps what has elapsed and goes on with the new interval from the
// next frame, whether it is given between frames or by the timer's own callback.
TEST(SchedulerTest, ATimerScheduledAgainGoesOnWithItsNewInterval) {
  struct Case {
    const char* name;
    double interval;
    int againAfterFrame;  // scheduled again between this frame and the next
    bool fromItsCallback;  // ... or by its own callback on that frame
    double newInterval;
    std::vector<int> firedOnFrames;  // within the first 15 frames of 1/60 s
  };
  const Case cases[] = {
      {"to every frame", 0.1, 9, false, 0, {6, 10, 11, 12, 13, 14, 15}},
      {"from every frame", 0, 3, false, 0.1, {1, 2, 3, 9, 15}},
      {"shorter, by itself", 0.1, 6, true, 0.05, {6, 9, 12, 15}},
      {"longer, by itself", 0.05, 3, true, 0.1, {3, 9, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRuntime runtime;
    Scene* scene = Scene::create();
    runtime.director().runWithScene(scene);
    std::vector<int> fired;
    int frame = 0;
    std::function<void(float)> tick = [&](float) {
      fired.push_back(frame);
      if (c.fromItsCallback && frame == c.againAfterFrame) scene->schedule(tick, c.newInterval, "tick");
    };
    scene->schedule(tick, c.interval, "tick");
    for (frame = 1; frame <= 15; ++frame) {
      runtime.frames(1);
      if (!c.fromItsCallback && frame == c.againAfterFrame) scene->schedule(tick, c.newInterval, "tick");
    }
    EXPECT_EQ(fired, c.firedOnFrames);
  }
}

TEST(SchedulerTest, PerFrameUpdateGetsTheFrameTime) {
  struct Ticker : Node {
    double total = 0;
    int calls = 0;
    void update(float dt) override { total += dt; ++calls; }
  };
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  auto* ticker = new Ticker();
  ticker->autorelease();
  scene->addChild(ticker);
  ticker->scheduleUpdate();
  runtime.frames(60);
  EXPECT_EQ(ticker->calls, 60);
  EXPECT_NEAR(ticker->total, 1.0, 1e-5);
}

TEST(SchedulerTest, RemovedNodeLosesItsCallbacks) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  Node* node = Node::create();
  scene->addChild(node);
  int firings = 0;
  node->schedule([&](float) { ++firings; }, 0.1, "x");
  runtime.advance(0.2);
  node->removeFromParent();
  runtime.advance(1.0);
  EXPECT_EQ(firings, 2);
  EXPECT_EQ(runtime.director().getScheduler().entryCount(), 0u);
}

// A node's timers and actions leave with it, however the ones before them ended: a one-shot that
// unscheduled itself while firing, a finite repeat run out, a key unscheduled, an action done or
// stopped. The node here leaves without cleanup, so its destructor must still find the live ones.
TEST(SchedulerTest, ANodesLiveEntriesLeaveWithItWhateverEndedBefore) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  Scheduler& scheduler = runtime.director().getScheduler();
  ActionManager& actions = runtime.director().getActionManager();
  Node* node = Node::create();
  scene->addChild(node);
  node->scheduleOnce([node](float) { node->unschedule("once"); }, 0.05, "once");
  node->schedule([](float) {}, 0.02, 2, 0, "thrice");
  node->schedule([](float) {}, 0.1, "dropped");
  node->unschedule("dropped");
  node->runAction(Delay::create(0.1));
  Action* stopped = node->runAction(Delay::create(5));
  node->stopAction(stopped);
  runtime.advance(0.5);
  EXPECT_EQ(scheduler.entryCount(), 0u);
  EXPECT_EQ(actions.size(), 0u);

  int firings = 0;
  node->schedule([&firings](float) { ++firings; }, 0.1, "live");
  node->runAction(Delay::create(5));
  node->retain();
  node->removeFromParent(false);  // no cleanup: the entries stay until the node goes
  EXPECT_EQ(scheduler.entryCount(), 1u);
  EXPECT_EQ(actions.size(), 1u);
  node->release();
  EXPECT_EQ(scheduler.entryCount(), 0u);
  EXPECT_EQ(actions.size(), 0u);
  runtime.advance(0.5);
  EXPECT_EQ(firings, 0);
}

// A node's timers and actions run only while it is in the running scene and not paused, whatever the
// order in which it pauses, resumes, leaves and comes back.
TEST(SchedulerTest, TimersAndActionsRunOnlyWhileTheirNodeIsInTheSceneAndNotPaused) {
  enum class Step { Pause, Resume, Enter, Leave };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool runs;  // after the steps, starting from a node in the scene
  };
  using S = Step;
  const Case cases[] = {
      {"paused", {S::Pause}, false},
      {"paused and resumed", {S::Pause, S::Resume}, true},
      {"left", {S::Leave}, false},
      {"left and came back", {S::Leave, S::Enter}, true},
      {"paused off the scene, came back", {S::Leave, S::Pause, S::Enter}, false},
      {"paused off the scene, came back, resumed", {S::Leave, S::Pause, S::Enter, S::Resume}, true},
      {"paused, resumed off the scene", {S::Pause, S::Leave, S::Resume}, false},
      {"paused, resumed off the scene, came back", {S::Pause, S::Leave, S::Resume, S::Enter}, true},
      {"paused, left and came back", {S::Pause, S::Leave, S::Enter}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRuntime runtime;
    Scene* scene = Scene::create();
    runtime.director().runWithScene(scene);
    Node* node = Node::create();
    node->retain();
    scene->addChild(node);
    int firings = 0;
    node->schedule([&firings](float) { ++firings; }, 0, "tick");
    Action* move = node->runAction(MoveBy::create(10, Vec2(600, 0)));
    runtime.frames(2);
    for (Step step : c.steps) {
      switch (step) {
        case S::Pause: node->pause(); break;
        case S::Resume: node->resume(); break;
        case S::Enter: scene->addChild(node); break;
        case S::Leave: node->removeFromParent(false); break;
      }
      runtime.frames(1);
    }
    const int firingsBefore = firings;
    const float xBefore = node->getPosition().x;
    runtime.frames(5);
    EXPECT_EQ(firings > firingsBefore, c.runs);
    EXPECT_EQ(node->getPosition().x > xBefore, c.runs);
    EXPECT_FALSE(move->isDone());
    node->removeFromParent();
    node->release();
  }
}
