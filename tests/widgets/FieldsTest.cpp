/*
 * Checks the small widgets: an icon button, an icon field and a number field. Each takes its
 * height as a share of the layer or parent it is created for, and its content is then placed and
 * sized from the widget's own content size. The parents here are bare nodes of a fixed size, so
 * the expected heights can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "game/widgets/ButtonSmall.h"
#include "game/widgets/SmallField.h"
#include "game/widgets/ValueField.h"
#include "hud/HudStage.h"

using game::ButtonSmall;
using game::SmallField;
using game::ValueField;

TEST(ButtonSmallTest, SizedForTheLayerWithItsIconAtHalfItsSize) {
  HudStage stage;
  ButtonSmall* button = ButtonSmall::create(stage.layer, eng::Vec2(0.9f * stage.W(), 0.88f * stage.H()), "Pause.png");
  ASSERT_NE(button, nullptr);
  EXPECT_NEAR(button->getBoundingBox().size.height, 0.06f * stage.H(), 1e-3);
  EXPECT_EQ(button->getPosition(), eng::Vec2(0.9f * stage.W(), 0.88f * stage.H()));
  ASSERT_NE(button->icon, nullptr);
  eng::Size size = button->getContentSize();
  eng::Rect icon = button->icon->getBoundingBox();
  // Half the button in each direction, so the icon fills the same area whatever the proportions of
  // its picture.
  EXPECT_NEAR(icon.size.width, 0.5f * size.width, 1e-3);
  EXPECT_NEAR(icon.size.height, 0.5f * size.height, 1e-3);
  EXPECT_NEAR(icon.midX(), 0.5f * size.width, 1e-3);
  EXPECT_NEAR(icon.midY(), 0.5f * size.height, 1e-3);
  EXPECT_EQ(button->icon->getLocalZOrder(), 100);
}

TEST(ButtonSmallTest, MissingIconLeavesAWorkingButton) {
  HudStage stage;
  ButtonSmall* button = ButtonSmall::create(stage.layer, eng::Vec2(0, 0), "NoSuchIcon.png");
  ASSERT_NE(button, nullptr);
  // The icon stays null, so code that touches it must check first; the missing file is logged
  // exactly once.
  EXPECT_EQ(button->icon, nullptr);
  EXPECT_EQ(stage.rt.log.count("NoSuchIcon.png"), 1u);
}

TEST(SmallFieldTest, SizedForTheParentWithItsIcon) {
  HudStage stage;
  eng::Node* parent = eng::Node::create();
  parent->setContentSize(eng::Size(160, 64));
  for (const char* image : {"CoinImage.png", "Gem.png"}) {
    SCOPED_TRACE(image);
    SmallField* field = SmallField::create(parent, image, eng::Vec2(24, 35));
    ASSERT_NE(field, nullptr);
    // 0.2 of the parent's height of 64 is 12.8.
    EXPECT_NEAR(field->getBoundingBox().size.height, 0.2f * 64, 1e-3);
    EXPECT_EQ(field->getPosition(), eng::Vec2(24, 35));
    ASSERT_NE(field->icon, nullptr);
    eng::Size size = field->getContentSize();
    // Only the height is set, to 0.6 of the field; with equal scales the width follows the
    // picture, unlike the small button's icon.
    EXPECT_NEAR(field->icon->getBoundingBox().size.height, 0.6f * size.height, 1e-3);
    EXPECT_FLOAT_EQ(field->icon->getScaleX(), field->icon->getScaleY());
    EXPECT_EQ(field->icon->getPosition(), eng::Vec2(0.5f * size.width, 0.5f * size.height));
  }
}

TEST(ValueFieldTest, ShowsItsValue) {
  HudStage stage;
  eng::Node* parent = eng::Node::create();
  parent->setContentSize(eng::Size(160, 64));
  // Zero, one digit, five digits and a negative: the number is written plainly, with its minus
  // sign and no separators.
  for (int value : {0, 7, 12345, -3}) {
    SCOPED_TRACE(value);
    ValueField* field = ValueField::create(parent, eng::Vec2(56, 35), value);
    ASSERT_NE(field, nullptr);
    // 0.175 of 64 is 11.2, a little lower than the icon field for the same parent.
    EXPECT_NEAR(field->getBoundingBox().size.height, 0.175f * 64, 1e-3);
    EXPECT_EQ(field->valueLabel->getString(), std::to_string(value));
    eng::Size size = field->getContentSize();
    EXPECT_FLOAT_EQ(field->valueLabel->getFontSize(), 0.5f * size.height);
    EXPECT_EQ(field->valueLabel->getPosition(), eng::Vec2(0.5f * size.width, 0.5f * size.height));
    EXPECT_EQ(field->valueLabel->getLocalZOrder(), 100);
  }
}
