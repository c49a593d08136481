#include "engine/ScrollView.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRuntime.h"

using namespace eng;

namespace {

// A 100 x 100 view at the screen's corner over a list four times as tall.
struct ListOnScreen {
  HeadlessRuntime runtime;
  ScrollView* view = nullptr;

  ListOnScreen() {
    Scene* scene = Scene::create();
    runtime.director().runWithScene(scene);
    view = ScrollView::create();
    view->setContentSize(Size(100, 100));
    view->setInnerContainerSize(Size(100, 400));
    scene->addChild(view);
  }
  // A finger from y0 to y1 in `moves` steps, one frame apart, lifted at once.
  void drag(float y0, float y1, int moves) {
    runtime.touchBegan(Vec2(50, y0));
    for (int i = 1; i <= moves; ++i) {
      runtime.frames(1);
      runtime.touchMoved(Vec2(50, y0 + (y1 - y0) * float(i) / float(moves)));
    }
    runtime.touchEnded(Vec2(50, y1));
  }
  bool atRest() { return runtime.director().quietSecondsAhead() == std::numeric_limits<double>::infinity(); }
};

}  // namespace

// A list at rest costs the frames nothing (a window may sleep); flung, it glides and slows to a
// stop; pulled past its top, it springs back. Either way it is at rest again afterwards.
TEST(ScrollViewTest, GlidesOrSpringsBackAfterReleaseAndIsAtRestOtherwise) {
  struct Case {
    const char* name;
    float fromY, toY;
    float settledAt;  // the offset it comes to rest at: < 0 anywhere beyond the release point
  };
  const Case cases[] = {
      {"flung down the list", 20, 80, -1},
      {"pulled past the top", 80, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListOnScreen list;
    EXPECT_TRUE(list.atRest());
    list.drag(c.fromY, c.toY, 3);
    const float released = list.view->getScrollOffset();
    EXPECT_FALSE(list.atRest()) << "released while moving";
    list.runtime.advance(5);
    EXPECT_TRUE(list.atRest());
    if (c.settledAt < 0) {
      EXPECT_GT(list.view->getScrollOffset(), released) << "it glided on after the finger left";
      EXPECT_LE(list.view->getScrollOffset(), list.view->maxScroll());
    } else {
      EXPECT_FLOAT_EQ(list.view->getScrollOffset(), c.settledAt);
    }
    // A finger that lets go without moving leaves it at rest.
    const float offset = list.view->getScrollOffset();
    list.drag(50, 50, 2);
    EXPECT_TRUE(list.atRest());
    EXPECT_FLOAT_EQ(list.view->getScrollOffset(), offset);
  }
}
