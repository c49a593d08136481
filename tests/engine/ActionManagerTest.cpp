#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRuntime.h"

using namespace eng;

// An action waiting on a delay (or on a fade nobody sees) sleeps out of the manager's pass. Each case
// runs the same action twice: on a node in the scene, through the manager, and by hand on a node
// outside it, stepped on exactly the frames the manager should have stepped the first. Frame by frame
// the two must agree bit for bit: where the moves after the wait are (they start with the wait's
// overshoot), and on which frame the call-back between came.

namespace {

// What a case does to the node on its way, frame by frame (frames count from 1).
struct Interruption {
  enum Kind { None, PauseBetweenFrames, LeaveBetweenFrames, PauseFromAnEarlierEntry, PauseFromALaterEntry };
  Kind kind = None;
  int from = 0;  // pauses (or leaves) at this frame
  int to = 0;    // resumes (or comes back) at this frame
};

struct Case {
  std::string name;
  double waitSeconds;
  std::vector<double> frameSeconds;  // the frames' lengths, repeated to the end
  Interruption interruption;
  bool framesDrawn = true;
};

// The action under test: a wait, a call-back noting the frame, and two moves that start with the
// wait's overshoot. Undrawn, the wait is partly a fade that shows nothing on its way.
Action* makeWaitingAction(const Case& c, int& calledOnFrame, const int& frame) {
  Action* wait = c.framesDrawn ? static_cast<Action*>(Sequence::make(Delay::create(c.waitSeconds * 0.25),
                                                                     Delay::create(c.waitSeconds * 0.75)))
                               : static_cast<Action*>(FadeTo::create(c.waitSeconds, 0));
  return Sequence::make(MoveBy::create(0.05, Vec2(3, 1)), wait, CallBack::create([&] { calledOnFrame = frame; }),
                        MoveBy::create(0.2, Vec2(100, 50)), Delay::create(c.waitSeconds),
                        MoveBy::create(0.1, Vec2(-7, 5)));
}

void runCase(const Case& c) {
  SCOPED_TRACE(c.name);
  HeadlessRuntime runtime;
  Director& director = runtime.director();
  director.setFramesDrawn(c.framesDrawn);
  Scene* scene = Scene::create();
  director.runWithScene(scene);
  int frame = 0;
  const Interruption& in = c.interruption;

  Node* pauser = nullptr;  // runs the call-backs that pause and resume the node from inside the pass
  Node* node = Node::create();
  scene->addChild(node);
  auto pauserAction = [&] {
    // Started on frame 0: a call-back at the end of frame k comes after k frames of 1/60 s only when
    // the frames are 1/60 s long, so it counts frames itself.
    return RepeatForever::create(Sequence::make(CallBack::create([&] {
      if (frame == in.from) node->pause();
      if (frame == in.to) node->resume();
    })));
  };
  if (in.kind == Interruption::PauseFromAnEarlierEntry) {
    pauser = Node::create();
    scene->addChild(pauser);
    pauser->runAction(pauserAction());
  }
  int calledOnFrame = -1, referenceCalledOnFrame = -1;
  node->runAction(makeWaitingAction(c, calledOnFrame, frame));
  if (in.kind == Interruption::PauseFromALaterEntry) {
    pauser = Node::create();
    scene->addChild(pauser);
    pauser->runAction(pauserAction());
  }

  RefPtr<Node> reference(Node::create());
  RefPtr<Action> referenceAction(makeWaitingAction(c, referenceCalledOnFrame, frame));
  referenceAction->startWithTarget(reference.get());

  // The frames on which the node is not stepped.
  std::set<int> skipped;
  switch (in.kind) {
    case Interruption::None: break;
    case Interruption::PauseBetweenFrames:
    case Interruption::LeaveBetweenFrames:
      for (int f = in.from; f < in.to; ++f) skipped.insert(f);
      break;
    case Interruption::PauseFromAnEarlierEntry:  // paused before its step on `from`, resumed before `to`
      for (int f = in.from; f < in.to; ++f) skipped.insert(f);
      break;
    case Interruption::PauseFromALaterEntry:  // stepped on `from` before it pauses; not on `to`
      for (int f = in.from + 1; f <= in.to; ++f) skipped.insert(f);
      break;
  }

  bool slept = false;
  const int kFrames = 8000;
  for (frame = 1; frame <= kFrames && node->getNumberOfRunningActions() > 0; ++frame) {
    const double dt = c.frameSeconds[static_cast<size_t>(frame - 1) % c.frameSeconds.size()];
    if (frame == in.from && in.kind == Interruption::PauseBetweenFrames) node->pause();
    if (frame == in.to && in.kind == Interruption::PauseBetweenFrames) node->resume();
    if (frame == in.from && in.kind == Interruption::LeaveBetweenFrames) {
      node->retain();
      node->removeFromParent(false);
    }
    if (frame == in.to && in.kind == Interruption::LeaveBetweenFrames) {
      scene->addChild(node);
      node->release();
    }
    director.mainLoop(dt);
    if (!skipped.count(frame)) referenceAction->step(dt);
    slept = slept || director.getActionManager().sleepingCount() > 0;
    ASSERT_EQ(node->getPositionX(), reference->getPositionX()) << "frame " << frame;
    ASSERT_EQ(node->getPositionY(), reference->getPositionY()) << "frame " << frame;
    ASSERT_EQ(node->getOpacity(), reference->getOpacity()) << "frame " << frame;
    ASSERT_EQ(calledOnFrame, referenceCalledOnFrame) << "frame " << frame;
  }
  EXPECT_TRUE(referenceAction->isDone());
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_GT(calledOnFrame, 0);
  EXPECT_TRUE(slept) << "the wait never slept: the case tests nothing";
}

}  // namespace

TEST(ActionManagerTest, SleepingWaitsEndAsOnesSteppedEveryFrame) {
  const std::vector<double> waits = {0.1, 0.25, 1.0 / 3.0, 0.5, 0.7, 1.0, 2.0, 9.99, 12.5};
  const std::vector<std::vector<double>> frameLengths = {
      {1.0 / 60.0}, {1.0 / 30.0}, {1.0 / 144.0}, {0.013}, {1.0 / 59.94}, {1.0 / 60.0, 1.0 / 60.0, 1.0 / 45.0}};
  for (bool drawn : {true, false})
    for (double wait : waits)
      for (size_t i = 0; i < frameLengths.size(); ++i) {
        Case c{"wait " + std::to_string(wait) + " s, frame lengths #" + std::to_string(i) + (drawn ? "" : ", undrawn"),
               wait, frameLengths[i], {}, drawn};
        runCase(c);
      }
}

// A sleeping action wakes with what it missed when its node pauses or leaves, from between frames or
// from a call-back during the pass, before or after its own entry.
TEST(ActionManagerTest, SleepingWaitsWakeWhenTheirNodePausesOrLeaves) {
  using I = Interruption;
  const std::vector<std::pair<std::string, I>> interruptions = {
      {"paused between frames", {I::PauseBetweenFrames, 10, 25}},
      {"paused for one frame", {I::PauseBetweenFrames, 12, 13}},
      {"paused and resumed at once", {I::PauseBetweenFrames, 12, 12}},
      {"left the scene", {I::LeaveBetweenFrames, 9, 31}},
      {"left and came back at once", {I::LeaveBetweenFrames, 14, 14}},
      {"paused by an earlier entry", {I::PauseFromAnEarlierEntry, 11, 40}},
      {"paused and resumed by an earlier entry", {I::PauseFromAnEarlierEntry, 11, 11}},
      {"paused by a later entry", {I::PauseFromALaterEntry, 11, 40}},
      {"paused and resumed by a later entry", {I::PauseFromALaterEntry, 11, 11}},
  };
  for (bool drawn : {true, false})
    for (const auto& [name, interruption] : interruptions)
      for (double wait : {0.5, 1.0})
        runCase(Case{name + ", wait " + std::to_string(wait) + (drawn ? "" : ", undrawn"), wait, {1.0 / 60.0},
                     interruption, drawn});
}
