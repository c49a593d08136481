/*
 * Plays actions on nodes of a running scene and checks the exact frame on which they end and the
 * state they leave behind. A headless runtime supplies the frames, 60 to the second, so 0.5 s is
 * 30 frames and nothing depends on the real clock. Each test attaches its actions first and then
 * steps the runtime, because apart from an explicit complete() nothing moves until a frame runs.
 * Call-backs report by writing to the test's local variables, which they capture by reference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CountingNode.h"
#include "engine/Action.h"
#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRuntime.h"

using namespace eng;

namespace {

// The runtime is a member and so is built before the constructor body creates the scene and hands
// it to the director. Nodes added later belong to the scene, so the pointers tests hold are valid
// only while the node stays in it.
struct Stage {
  HeadlessRuntime runtime;
  Scene* scene = nullptr;
  Stage() {
    scene = Scene::create();
    runtime.director().runWithScene(scene);
  }
  Node* addNode() {
    Node* node = Node::create();
    scene->addChild(node);
    return node;
  }
};

}  // namespace

TEST(ActionTest, DelayThenCallBackFiresOnExactlyFrameThirty) {
  Stage stage;
  int firedOnFrame = -1;
  int frame = 0;
  // The call-back captures frame by reference and so reads the loop's value at the moment it
  // fires, not the 0 it has here.
  stage.addNode()->runAction(Sequence::make(Delay::create(0.5), CallBack::create([&] { firedOnFrame = frame; })));
  // Ten frames past the expected one: a second firing would overwrite firedOnFrame with a later
  // number and fail the check.
  for (frame = 1; frame <= 40; ++frame) stage.runtime.frames(1);
  EXPECT_EQ(firedOnFrame, 30);
}

TEST(ActionTest, SequenceCarriesOvershootIntoTheNextStep) {
  Stage stage;
  Node* node = stage.addNode();
  // Two moves of 0.25 s: after 0.5 s of frames the node is exactly at the end, not a frame behind.
  node->runAction(Sequence::make(MoveBy::create(0.25, Vec2(0, 10)), MoveBy::create(0.25, Vec2(10, 0))));
  stage.runtime.advance(0.5);
  // Only the second move changes x, so a full 10 here shows that it started and ended within the
  // same 30 frames.
  EXPECT_FLOAT_EQ(node->getPositionX(), 10);
  EXPECT_FLOAT_EQ(node->getPositionY(), 10);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST(ActionTest, ActionsStartedTogetherRunTogether) {
  Stage stage;
  Node* node = stage.addNode();
  node->runAction(MoveBy::create(0.5, Vec2(0, 30)));
  node->runAction(MoveBy::create(0.5, Vec2(20, 0)));
  node->runAction(FadeTo::create(0.5, 0));
  stage.runtime.advance(0.25);
  // Halfway, each move has covered half its own axis: 15 of 30 and 10 of 20. A tolerance is enough
  // here, while the end values below must be met to float precision.
  EXPECT_NEAR(node->getPositionY(), 15, 1e-3);
  EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
  stage.runtime.advance(0.25);
  EXPECT_FLOAT_EQ(node->getPositionY(), 30);
  EXPECT_EQ(node->getOpacity(), 0);
}

TEST(ActionTest, ScaleByAndMoveToReachTheirEnds) {
  Stage stage;
  Node* node = stage.addNode();
  node->setScale(2);
  // The factors cancel out: 2 x 1.25 = 2.5, then 2.5 x 0.8 = 2. Each step lasts 4.5 frames, so the
  // change from one to the next falls between two frames.
  node->runAction(Sequence::make(ScaleBy::create(0.075, 1.25), ScaleBy::create(0.075, 0.8)));
  node->runAction(MoveTo::create(0.1, Vec2(5, 7)));
  stage.runtime.advance(0.2);
  EXPECT_FLOAT_EQ(node->getScale(), 2);
  EXPECT_EQ(node->getPosition(), Vec2(5, 7));
}

// Where no frame is drawn a fade shows nothing on its way: it sets its end value on the frame it
// would have reached it, and what follows it in a sequence comes on the same frame.
TEST(ActionTest, UndrawnFadeEndsOnTheSameFrameWithTheSameValue) {
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn ? "drawn" : "not drawn");
    Stage stage;
    stage.runtime.director().setFramesDrawn(drawn);
    Node* node = stage.addNode();
    node->setOpacity(200);
    int followedOnFrame = -1, frame = 0;
    node->runAction(Sequence::make(FadeTo::create(0.5, 10), CallBack::create([&] { followedOnFrame = frame; })));
    std::vector<int> seen;
    for (frame = 1; frame <= 40; ++frame) {
      stage.runtime.frames(1);
      seen.push_back(node->getOpacity());
    }
    EXPECT_EQ(followedOnFrame, 30);
    // On frame 29 a drawn fade stands at 200 - 190 x 29/30, about 16.3, read as 16; an undrawn one
    // still shows the starting 200.
    EXPECT_EQ(seen[28], drawn ? 16 : 200);  // frame 29 of 30
    EXPECT_EQ(seen[29], 10);
  }
}

TEST(ActionTest, StopByTagCancelsOnlyThatTag) {
  Stage stage;
  Node* node = stage.addNode();
  int heroBlows = 0, monsterBlows = 0;
  Action* hero = Sequence::make(Delay::create(0.5), CallBack::create([&] { ++heroBlows; }));
  hero->setTag(30001);
  Action* monster = Sequence::make(Delay::create(0.5), CallBack::create([&] { ++monsterBlows; }));
  monster->setTag(30002);
  node->runAction(hero);
  node->runAction(monster);
  // Both delays end at 0.5 s, so at 0.25 s the stop meets two sequences that are still waiting.
  // The later advance reaches 0.75 s, well past the moment the stopped one would have struck.
  stage.runtime.advance(0.25);
  node->stopActionByTag(30002);
  EXPECT_EQ(node->getActionByTag(30002), nullptr);
  EXPECT_NE(node->getActionByTag(30001), nullptr);
  stage.runtime.advance(0.5);
  EXPECT_EQ(heroBlows, 1);
  EXPECT_EQ(monsterBlows, 0);
}

TEST(ActionTest, PausedNodeStandsStillAndResumesWhereItWas) {
  Stage stage;
  Node* node = stage.addNode();
  int ticks = 0;
  node->runAction(MoveBy::create(1.0, Vec2(60, 0)));
  node->schedule([&](float) { ++ticks; }, 0.1, "tick");
  stage.runtime.advance(0.5);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
  EXPECT_EQ(ticks, 5);
  node->pause();
  // Two seconds would finish the move and add 20 ticks if the pause let time through. After
  // resuming, the remaining 0.5 s must bring exactly the missing 30 units and 5 ticks, with no
  // catching up.
  stage.runtime.advance(2.0);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
  EXPECT_EQ(ticks, 5);
  node->resume();
  stage.runtime.advance(0.5);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
  EXPECT_EQ(ticks, 10);
}

TEST(ActionTest, RemoveSelfReleasesTheNode) {
  Stage stage;
  CountingNode::Census counted;
  {
    // The raw pointer is confined to this block because the node is freed during the frames below,
    // when RemoveSelf runs at the end of the move.
    CountingNode* node = CountingNode::create();
    stage.scene->addChild(node);
    node->runAction(Sequence::make(MoveBy::create(0.5, Vec2(0, 10)), RemoveSelf::create()));
  }
  stage.runtime.frames(1);
  EXPECT_EQ(counted.alive(), 1);
  stage.runtime.advance(0.5);
  EXPECT_EQ(counted.alive(), 0);
  EXPECT_EQ(stage.scene->getChildrenCount(), 0u);
}

TEST(ActionTest, RepeatForeverRestartsWithoutDrift) {
  Stage stage;
  Node* node = stage.addNode();
  int laps = 0;
  node->runAction(RepeatForever::create(Sequence::make(Delay::create(0.35), CallBack::create([&] { ++laps; }))));
  // One lap is 21 frames and 20 laps are 420, the very length of this advance. The last lap ends
  // on the last frame, so even one frame lost over the restarts would leave 19.
  stage.runtime.advance(7.0);  // 20 laps of 0.35 s
  EXPECT_EQ(laps, 20);
}

TEST(ActionTest, CompleteRunsAnActionToItsEndAtOnce) {
  Stage stage;
  Node* node = stage.addNode();
  bool called = false;
  Action* a = node->runAction(Sequence::make(MoveBy::create(3, Vec2(9, 0)), CallBack::create([&] { called = true; })));
  // No frame is run in this test: the move's end value and the call-back must both come from
  // within this call.
  a->complete();
  EXPECT_FLOAT_EQ(node->getPositionX(), 9);
  EXPECT_TRUE(called);
}

// A call-back holds its callable inside itself when it is small and in a block of its own when not;
// either way it is called once and destroyed with the action, and an empty one does nothing.
TEST(ActionTest, CallBacksOfAnySizeRunOnceAndAreDestroyedWithTheirAction) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  // Each callable that captures this pointer adds one to its use count, which shows when the
  // callables are destroyed.
  auto alive = std::make_shared<int>(0);
  int calls = 0;
  std::string big(200, 'x');
  std::function<void()> empty;
  scene->runAction(CallBack::create([alive, &calls] { ++calls; }));
  // The sum gets its 10 only if the captured string still has its full length when called, so a
  // callable damaged on its way into the action would show.
  scene->runAction(CallBack::create([alive, big, &calls] { calls += big.size() == 200 ? 10 : 0; }));
  scene->runAction(CallBack::create(std::function<void()>([alive, &calls] { calls += 100; })));
  scene->runAction(CallBack::create(empty));
  // One reference here and one in each of the three capturing callables; the temporaries they were
  // made from are already gone.
  EXPECT_EQ(alive.use_count(), 4);
  runtime.frames(3);
  // The call-backs add 1, 10 and 100, so the digits tell which of them was missed or ran twice.
  EXPECT_EQ(calls, 111);
  EXPECT_EQ(alive.use_count(), 1) << "the callables are gone with their finished actions";
}
