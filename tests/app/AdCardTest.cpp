/*
 * Takes the desktop ad service and the card it opens through their whole course: shown by the
 * service's callback, drawn off screen, closed by a tap, then closed by time. One card and one
 * counter serve all the steps, so their order matters.
 */
#include <gtest/gtest.h>

#include "app/AdCard.h"
#include "engine/backends/sdl/DesktopAdService.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/RecordingLog.h"

TEST(AdCardTest, ShowsForThreeSecondsAndATapOnItClosesIt) {
  eng::Size screen(540, 960);
  eng::RecordingLog log;
  auto renderer = eng::SdlRenderer::createOffscreen(screen, &log);
  ASSERT_TRUE(renderer);
  app::AdCard card(*renderer, std::string(TARNWOLD_ASSET_DIR) + "/fonts/pixel.ttf");
  int cards = 0;
  eng::DesktopAdService ads(true, [&](const std::string&, bool) {
    ++cards;
    card.show(false);
  });
  EXPECT_TRUE(ads.isReady("1"));
  ads.showInterstitial();
  EXPECT_EQ(cards, 1);
  ASSERT_TRUE(card.isShown());
  // 179 steps of 1/60 second make about 2.98 seconds, just short of the limit; the 180 steps
  // further down reach it.
  for (int i = 0; i < 179; ++i) card.update(1.0 / 60);
  EXPECT_TRUE(card.isShown());
  renderer->beginFrame(eng::Color4B{0, 0, 0, 255});
  card.draw(screen);
  EXPECT_GT(renderer->drawCallsThisFrame, 0u);
  // A touch beside the card goes to the game; one on it closes it.
  EXPECT_FALSE(card.takesTouch(eng::Vec2(10, 10), screen));
  EXPECT_TRUE(card.isShown());
  EXPECT_TRUE(card.takesTouch(eng::Vec2(270, 480), screen));
  EXPECT_FALSE(card.isShown());
  EXPECT_FALSE(card.takesTouch(eng::Vec2(270, 480), screen)) << "a closed card takes nothing";

  ads.show("1");
  for (int i = 0; i < 180; ++i) card.update(1.0 / 60);
  EXPECT_FALSE(card.isShown()) << "gone by itself after three seconds";

  // With no ad ready nothing is shown.
  ads.setReady(false);
  EXPECT_FALSE(ads.isReady("1"));
  ads.show("1");
  ads.showInterstitial();
  // Still two: one from the first interstitial, one from the first show("1").
  EXPECT_EQ(cards, 2);
}
