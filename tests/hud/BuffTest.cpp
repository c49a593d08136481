/*
 * Builds a timed effect icon for each of two kinds and drives its countdown by hand. A new icon
 * holds 1000 units and each advanceTimer call takes 2, with the radial overlay showing what
 * remains as a percentage. The call that reaches zero returns true and starts a fade, after which
 * the icon takes itself off the layer.
 */
#include "game/hud/Buff.h"

#include <gtest/gtest.h>

#include "hud/HudStage.h"

using game::Buff;

TEST(BuffTest, EachKindHasItsPictureNameSizeAndFullTimer) {
  HudStage stage;
  struct Case {
    int kind;
    const char* image;
  };
  for (const Case& c : {Case{1, "Skill12.png"}, Case{2, "Skill33.png"}}) {
    SCOPED_TRACE(c.image);
    Buff* buff = Buff::create(stage.layer, c.kind);
    ASSERT_NE(buff, nullptr);
    EXPECT_STREQ(buff->getImageName(), c.image);
    EXPECT_EQ(buff->getTexture(), eng::Sprite::create(c.image)->getTexture());
    EXPECT_EQ(buff->getName(), "BUFF");
    EXPECT_EQ(buff->duration, 1000);
    EXPECT_EQ(buff->remaining, 1000);
    EXPECT_EQ(buff->layer, stage.layer);
    EXPECT_NEAR(buff->getBoundingBox().size.height, 0.091f * stage.H(), 1e-3);
    EXPECT_EQ(buff->getPosition(), eng::Vec2(0.1f * stage.W(), 0.8f * stage.H()));

    // The overlay is laid out in the icon's own unscaled space, so its box is compared with the
    // icon's content size and not with its size on screen.
    eng::ProgressNode* timer = buff->timerOverlay;
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getType(), eng::ProgressNode::Type::Radial);
    EXPECT_EQ(timer->getMidpoint(), eng::Vec2(0.5f, 0.5f));
    eng::Size icon = buff->getContentSize();
    eng::Rect shade = timer->getBoundingBox();
    EXPECT_NEAR(shade.size.width, icon.width, 1e-3);
    EXPECT_NEAR(shade.size.height, icon.height, 1e-3);
    EXPECT_NEAR(shade.midX(), icon.width / 2, 1e-3);
    EXPECT_NEAR(shade.midY(), icon.height / 2, 1e-3);
    EXPECT_EQ(timer->getOpacity(), 150);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
    EXPECT_EQ(timer->getLocalZOrder(), 900);
  }
}

TEST(BuffTest, TimerShrinksForFiveHundredTicksThenFadesAndLeaves) {
  HudStage stage;
  Buff* buff = Buff::create(stage.layer, 1);
  ASSERT_NE(buff, nullptr);
  // The icon must be on the layer here, as both the lookup by name and the final check of its
  // removal go through the layer's children.
  stage.layer->addChild(buff, 900);
  ASSERT_EQ(stage.layer->getChildByName("BUFF"), buff);

  EXPECT_FALSE(buff->advanceTimer());
  EXPECT_EQ(buff->remaining, 998);
  EXPECT_FLOAT_EQ(buff->timerOverlay->getPercentage(), 99.8f);
  // The first call is already spent, so counting from 2 makes the loop end on call 250, where 1000
  // - 2 * 250 leaves 500.
  for (int tick = 2; tick <= 250; ++tick) ASSERT_FALSE(buff->advanceTimer());
  EXPECT_EQ(buff->remaining, 500);
  EXPECT_FLOAT_EQ(buff->timerOverlay->getPercentage(), 50);
  for (int tick = 251; tick <= 499; ++tick) ASSERT_FALSE(buff->advanceTimer());
  EXPECT_EQ(buff->remaining, 2);
  EXPECT_EQ(buff->getNumberOfRunningActions(), 0u);

  EXPECT_TRUE(buff->advanceTimer());  // the 500th tick: ten seconds of the run clock
  EXPECT_EQ(buff->remaining, 0);
  EXPECT_FLOAT_EQ(buff->timerOverlay->getPercentage(), 0);
  // Half of a half-second fade: 255 / 2 is about 127, with a tolerance of 2 for rounding and frame
  // steps.
  stage.rt.advance(0.25);
  EXPECT_NEAR(buff->getOpacity(), 127, 2);
  stage.rt.advance(0.25);
  EXPECT_EQ(stage.layer->getChildByName("BUFF"), nullptr);
}
