/*
 * Launches the game on a headless runtime and follows what the delegate does to the director at
 * start, at a scene change and around the background. Each test builds its own runtime before the
 * delegate, launches, then moves time by hand with frames. Results are read from recorded events,
 * the director's state and the name of the running layer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/GameRuntime.h"
#include "engine/Scene.h"
#include "game/menu/MainMenuScene.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/SceneFlow.h"

namespace {

// The layer is the scene's first child. With no scene, no child or a child of another type the
// answer is an empty string, so a comparison fails with a message instead of reading a null
// pointer.
const char* runningLayerName(eng::Director& director) {
  eng::Scene* scene = director.getRunningScene();
  if (!scene || scene->getChildren().empty()) return "";
  auto* layer = dynamic_cast<eng::ColorLayer*>(scene->getChildren().front());
  return layer ? layer->layerClassName() : "";
}

}  // namespace

TEST(AppDelegateTest, LaunchInitialisesTheAdsInOrderAndShowsTheMenuWithoutAFade) {
  GameRuntime rt;
  game::AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  std::vector<std::string> init(rt.ads.events().begin(), rt.ads.events().begin() + 4);
  EXPECT_EQ(init, (std::vector<std::string>{"ad init AdColony", "ad init InMobi", "ad init Appnext", "ad init mediator"}));
  EXPECT_FALSE(rt.director().isDisplayStats());
  EXPECT_DOUBLE_EQ(rt.director().getAnimationInterval(), 1.0 / 60.0);
  EXPECT_STREQ(runningLayerName(rt.director()), "MainMenuScene");
  EXPECT_FALSE(rt.director().isTransitioning());
  auto attributes = game::AppDelegate::contextAttributes();
  EXPECT_EQ(attributes.depth, 16);
  EXPECT_EQ(attributes.stencil, 8);
}

TEST(AppDelegateTest, SceneChangesFadeForOneSecondThroughTheSceneColour) {
  GameRuntime rt;
  game::AppDelegate app;
  app.applicationDidFinishLaunching();
  rt.key(eng::KeyCode::Return);  // "Play"
  EXPECT_STREQ(runningLayerName(rt.director()), "ShopScene");
  // At 60 frames a second the 30, 29 and 1 frames of this test make the full second: still fading
  // after 59, done at 60.
  rt.frames(30);  // half way through the fade the veil covers the screen in the scene colour
  rt.director().drawFrame();
  EXPECT_EQ(rt.renderer.lastFillColor, (eng::Color4B{33, 30, 39, 255}));
  EXPECT_TRUE(rt.director().isTransitioning());
  rt.frames(29);
  EXPECT_TRUE(rt.director().isTransitioning());
  rt.frames(1);
  EXPECT_FALSE(rt.director().isTransitioning());
  EXPECT_EQ(game::kSceneFlowColor, (eng::Color3B{33, 30, 39}));
}

TEST(AppDelegateTest, BackgroundStopsOnlyTheFrameLoopAndForegroundRestartsIt) {
  GameRuntime rt;
  game::AppDelegate app;
  app.applicationDidFinishLaunching();
  // The count is taken before the pause, so ten frames asked for in the background must add
  // nothing and the ten after it exactly ten.
  uint64_t frames = rt.director().getFrameCount();
  app.applicationDidEnterBackground();
  rt.frames(10);
  EXPECT_EQ(rt.director().getFrameCount(), frames);
  app.applicationWillEnterForeground();
  rt.frames(10);
  EXPECT_EQ(rt.director().getFrameCount(), frames + 10);
  EXPECT_STREQ(runningLayerName(rt.director()), "MainMenuScene");
}
