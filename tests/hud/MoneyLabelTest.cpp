/*
 * Checks the coin counter in the top right corner: a frame with a number and a coin icon. Each
 * updateMoneyLabel call sets the number and makes the icon swell and shrink back within 0.15
 * seconds, even if the amount is unchanged. The icon must end at its first scale however the calls
 * overlap.
 */
#include "game/hud/MoneyLabel.h"

#include <gtest/gtest.h>

#include "hud/HudStage.h"

using game::MoneyLabel;

TEST(MoneyLabelTest, SitsTopRightWithZeroAndTheCoin) {
  HudStage stage;
  MoneyLabel* label = MoneyLabel::create(stage.layer);
  ASSERT_NE(label, nullptr);
  stage.layer->addChild(label, 300);
  EXPECT_EQ(label->getPosition(), eng::Vec2(0.8f * stage.W(), 0.958f * stage.H()));
  EXPECT_NEAR(label->getBoundingBox().size.height, 0.06f * stage.H(), 1e-3);
  EXPECT_EQ(label->amountLabel->getString(), "0");
  EXPECT_EQ(label->amountLabel->getAnchorPoint(), eng::Vec2(1, 0.5f));
  eng::Size frame = label->getContentSize();
  EXPECT_NEAR(label->coinIcon->getBoundingBox().size.height, 0.5f * frame.height, 1e-3);
  EXPECT_EQ(label->coinIcon->getPosition(), eng::Vec2(0.85f * frame.width, 0.5f * frame.height));
}

TEST(MoneyLabelTest, SameAmountTwicePulsesTwice) {
  HudStage stage;
  MoneyLabel* label = MoneyLabel::create(stage.layer);
  ASSERT_NE(label, nullptr);
  stage.layer->addChild(label);
  // The icon is already scaled to fit the frame, so the pulse is judged against this scale and not
  // against 1.
  float iconScale = label->coinIcon->getScale();
  for (int pulse = 0; pulse < 2; ++pulse) {
    SCOPED_TRACE(pulse);
    label->updateMoneyLabel(42);
    EXPECT_EQ(label->amountLabel->getString(), "42");
    stage.rt.frames(4);  // near the top of the pulse, 0.075 s in
    EXPECT_GT(label->coinIcon->getScale(), 1.2f * iconScale);
    stage.rt.frames(5);  // past 0.15 s
    EXPECT_NEAR(label->coinIcon->getScale(), iconScale, 1e-4);
    EXPECT_EQ(label->coinIcon->getNumberOfRunningActions(), 0u);
  }
}

TEST(MoneyLabelTest, PulsesCloseTogetherLeaveTheIconItsSize) {
  HudStage stage;
  MoneyLabel* label = MoneyLabel::create(stage.layer);
  ASSERT_NE(label, nullptr);
  stage.layer->addChild(label);
  float iconScale = label->coinIcon->getScale();
  for (int amount = 1; amount <= 5; ++amount) {
    label->updateMoneyLabel(amount);
    // Two frames are about 0.033 seconds, so each new pulse begins while the last is still
    // running. A pulse that took the current, enlarged scale as its base would leave the icon
    // bigger after every call.
    stage.rt.frames(2);
  }
  stage.rt.advance(0.2);
  EXPECT_NEAR(label->coinIcon->getScale(), iconScale, 1e-4);
  EXPECT_EQ(label->amountLabel->getString(), "5");
}
