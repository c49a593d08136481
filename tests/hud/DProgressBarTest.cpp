/*
 * Checks a bar made of a frame, a fill and a number, in four kinds that differ in fill picture,
 * size and the number's visibility. Both create and updateValue take a value and a maximum: the
 * fill shows value / maximum as a percentage and the label shows the value without its fraction.
 * Sizes come from the reference node passed to create, and without one there is no bar.
 */
#include "game/hud/DProgressBar.h"

#include <gtest/gtest.h>

#include "hud/HudStage.h"

using game::DProgressBar;

namespace {

// One row of expectations per kind. The two fractions have different bases: the bar's height is
// measured against the layer, the font against the bar's own unscaled height.
struct KindCase {
  int kind;
  const char* fillImage;
  float heightFraction;  // of the reference's height
  float fontFraction;    // of the frame's height
  int labelOpacity;
};

const KindCase kKinds[] = {
    {1, "HealthBarFill.png", 0.06f, 0.5f, 255},
    {2, "ManaBarFill.png", 0.06f, 0.5f, 255},
    {3, "TimeFill.png", 0.09f, 0.5f, 0},
    {4, "HealthBarFill.png", 0.6f, 8.0f / 14.0f, 255},  // its own small frame, the number inside its window
};

}  // namespace

// Every kind gets the same 150 of 200, so the number must read "150" and the fill 75 percent
// whatever the kind. Kind 3 still carries the text, but with opacity 0.
TEST(DProgressBarTest, EachKindHasItsFillScaleAndNumber) {
  HudStage stage;
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.kind);
    DProgressBar* bar = DProgressBar::create(stage.layer, c.kind, 200, 150, eng::Vec2(100, 50));
    ASSERT_NE(bar, nullptr);
    stage.layer->addChild(bar, 300);
    EXPECT_EQ(bar->barKind, c.kind);
    EXPECT_STREQ(bar->getFillImageName(), c.fillImage);
    EXPECT_EQ(bar->fillBar->getSprite()->getTexture(), eng::Sprite::create(c.fillImage)->getTexture());
    EXPECT_NEAR(bar->getBoundingBox().size.height, c.heightFraction * stage.H(), 1e-3);
    EXPECT_FLOAT_EQ(bar->getScaleX(), bar->getScaleY());
    EXPECT_EQ(bar->getPosition(), eng::Vec2(100, 50));
    EXPECT_FLOAT_EQ(bar->valueLabel->getFontSize(), c.fontFraction * bar->getContentSize().height);
    EXPECT_EQ(bar->valueLabel->getOpacity(), c.labelOpacity);
    EXPECT_EQ(bar->valueLabel->getString(), "150");
    EXPECT_FLOAT_EQ(bar->fillBar->getPercentage(), 75);
  }
}

TEST(DProgressBarTest, FillSitsInsideTheFrameAndGrowsFromItsLeftEnd) {
  HudStage stage;
  DProgressBar* bar = DProgressBar::create(stage.layer, 1, 38, 38, eng::Vec2(0, 0));
  ASSERT_NE(bar, nullptr);
  eng::Size frame = bar->getContentSize();
  eng::Rect fill = bar->fillBar->getBoundingBox();
  // The fill is narrower and lower than the frame, about 77.5 percent of its width and 70.3
  // percent of its height, and shares its centre.
  EXPECT_NEAR(fill.size.width, frame.width * 794 / 1024, 1e-3);
  EXPECT_NEAR(fill.size.height, frame.height * 180 / 256, 1e-3);
  EXPECT_NEAR(fill.midX(), frame.width / 2, 1e-3);
  EXPECT_NEAR(fill.midY(), frame.height / 2, 1e-3);
  EXPECT_EQ(bar->fillBar->getType(), eng::ProgressNode::Type::Bar);
  // Midpoint x of 0 pins the left end, and a change rate of (1, 0) lets the percentage alter the
  // width but not the height.
  EXPECT_EQ(bar->fillBar->getMidpoint(), eng::Vec2(0, 0.1f));
  EXPECT_EQ(bar->fillBar->getBarChangeRate(), eng::Vec2(1, 0));
  EXPECT_EQ(bar->fillBar->getLocalZOrder(), 100);
  EXPECT_EQ(bar->valueLabel->getLocalZOrder(), 200);
}

TEST(DProgressBarTest, ShowsTheIntegerPartAndTheShareOfTheMaximum) {
  HudStage stage;
  DProgressBar* bar = DProgressBar::create(stage.layer, 4, 38, 38, eng::Vec2(0, 0));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->valueLabel->getString(), "38");
  EXPECT_FLOAT_EQ(bar->fillBar->getPercentage(), 100);

  struct Update {
    float value, maximum;
    const char* text;
    float percentage;
  };
  // The text is cut, not rounded: 12.7 gives "12" and 0.99 gives "0", while the fill keeps the
  // fraction, 12.7 / 38 being 33.42 percent. The last two rows also change the maximum, so it must
  // be taken from each call and not kept from create.
  const Update updates[] = {{12.7f, 38, "12", 33.42f}, {0.99f, 38, "0", 2.605f}, {0, 75, "0", 0}, {75, 75, "75", 100}};
  for (const Update& u : updates) {
    SCOPED_TRACE(u.text);
    bar->updateValue(u.value, u.maximum);
    EXPECT_EQ(bar->valueLabel->getString(), u.text);
    EXPECT_NEAR(bar->fillBar->getPercentage(), u.percentage, 0.01);
  }
}

TEST(DProgressBarTest, TimeBarNeverShowsItsNumber) {
  HudStage stage;
  DProgressBar* bar = DProgressBar::create(stage.layer, 3, 200, 200, eng::Vec2(0, 0));
  ASSERT_NE(bar, nullptr);
  stage.layer->addChild(bar);
  for (float timeLeft : {198.0f, 100.0f, 0.0f}) {
    bar->updateValue(timeLeft, 200);
    // Running a frame after each update makes the opacity check cover the drawn state as well as
    // the moment after the call.
    stage.rt.frames(1);
    EXPECT_EQ(bar->valueLabel->getOpacity(), 0);
  }
  EXPECT_FLOAT_EQ(bar->fillBar->getPercentage(), 0);
}

TEST(DProgressBarTest, NoReferenceNoBar) {
  HudStage stage;
  EXPECT_EQ(DProgressBar::create(nullptr, 1, 10, 10, eng::Vec2(0, 0)), nullptr);
}
