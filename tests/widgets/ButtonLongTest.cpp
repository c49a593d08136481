/*
 * Checks the long button's size and caption, the second line that offers an ad, and the look of
 * its pressable and greyed states. Creation fixes the size from the parent and decides from the
 * caption whether the ad line is there; the state methods then tint the button and its labels
 * together. Label positions are measured in the button's own unscaled content size, its height in
 * the parent's units.
 */
#include "game/widgets/ButtonLong.h"

#include <gtest/gtest.h>

#include "hud/HudStage.h"

using game::ButtonLong;

namespace {

constexpr eng::Color3B kWhite{255, 255, 255};
constexpr eng::Color3B kGrey{166, 166, 166};

}  // namespace

TEST(ButtonLongTest, SizedForItsParentWithTheCaptionInTheMiddle) {
  HudStage stage;
  eng::Node* parent = eng::Node::create();
  parent->setContentSize(eng::Size(300, 200));
  ButtonLong* button = ButtonLong::create(parent, eng::Vec2(40, 60), "Resume");
  ASSERT_NE(button, nullptr);
  // The parent only lends its size: the button is not added to it, and the caller has to do that.
  EXPECT_EQ(button->getParent(), nullptr);
  // 0.13 of the parent's height of 200 is 26. The width follows from the equal scales checked
  // next, so the picture keeps its proportions.
  EXPECT_NEAR(button->getBoundingBox().size.height, 0.13f * 200, 1e-3);
  EXPECT_FLOAT_EQ(button->getScaleX(), button->getScaleY());
  EXPECT_EQ(button->getPosition(), eng::Vec2(40, 60));
  eng::Size size = button->getContentSize();
  ASSERT_NE(button->captionLabel, nullptr);
  EXPECT_EQ(button->captionLabel->getString(), "Resume");
  EXPECT_EQ(button->captionLabel->getFontFile(), "fonts/pixel.ttf");
  // Taken from the unscaled content size, since the label is scaled along with the button.
  EXPECT_FLOAT_EQ(button->captionLabel->getFontSize(), 0.5f * size.height);
  EXPECT_EQ(button->captionLabel->getPosition(), eng::Vec2(0.5f * size.width, 0.5f * size.height));
  EXPECT_EQ(button->captionLabel->getLocalZOrder(), 100);
}

TEST(ButtonLongTest, WatchAdLineOnlyForTheExactAdCaptions) {
  HudStage stage;
  struct Case {
    const char* caption;
    bool watchAd;
  };
  // The caption itself decides, compared exactly: another case or a trailing space gives a plain
  // button. Rewording one of the first three captions would therefore lose its ad line.
  const Case cases[] = {
      {"Change", true},    {"2x coins", true}, {"2x gems", true},  {"2x Coins", false}, {"2X GEMS", false},
      {"change", false},   {"2x coins ", false}, {"Crawl", false}, {"Restart", false},  {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    ButtonLong* button = ButtonLong::create(stage.layer, eng::Vec2(0, 0), c.caption);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->watchAdLabel != nullptr, c.watchAd);
    // The caption is one child and the ad line the second, so nothing else may be added.
    EXPECT_EQ(button->getChildrenCount(), c.watchAd ? 2u : 1u);
    // A new button is pressable and white, ad or not: greying it is the owner's call.
    EXPECT_TRUE(button->canBePressed);
    EXPECT_EQ(button->getColor(), kWhite);
    if (!button->watchAdLabel) continue;
    eng::Size size = button->getContentSize();
    EXPECT_EQ(button->watchAdLabel->getString(), "Watch ad");
    EXPECT_EQ(button->watchAdLabel->getLocalZOrder(), 200);
    // The two lines share the window inside the bevel (0.2 to 0.8 of the height), one above the
    // other, both centred across the button.
    eng::Rect watchAd = button->watchAdLabel->getBoundingBox(), shown = button->captionLabel->getBoundingBox();
    EXPECT_GE(watchAd.minY(), 0.2f * size.height - 1e-3f);
    // The ad line's top may touch the caption's bottom but not cross it; y grows upwards, so the
    // ad line is the lower of the two.
    EXPECT_LE(watchAd.maxY(), shown.minY() + 1e-3f);
    EXPECT_LE(shown.maxY(), 0.8f * size.height + 1e-3f);
    EXPECT_FLOAT_EQ(watchAd.midX(), 0.5f * size.width);
    EXPECT_FLOAT_EQ(shown.midX(), 0.5f * size.width);
  }
}

TEST(ButtonLongTest, StatesAndTints) {
  HudStage stage;
  // An ad caption, so that both labels exist and the loop below can read them without a null
  // check.
  ButtonLong* button = ButtonLong::create(stage.layer, eng::Vec2(0, 0), "2x gems");
  ASSERT_NE(button, nullptr);

  using Step = void (ButtonLong::*)();
  // The steps run in order on one button, each starting from the state the one before left. That
  // is how greying twice and coming back after use are covered; reordering them changes what is
  // tested.
  struct Case {
    const char* name;
    Step step;
    bool pressable;
    eng::Color3B tint;
  };
  const Case steps[] = {
      {"pressable again changes nothing", &ButtonLong::changeToCanBePressed, true, kWhite},
      {"greyed", &ButtonLong::changeToCanNotBePressed, false, kGrey},
      {"greyed twice", &ButtonLong::changeToCanNotBePressed, false, kGrey},
      {"back to pressable", &ButtonLong::changeToCanBePressed, true, kWhite},
      {"used", &ButtonLong::useButton, false, kGrey},
      {"pressable after use", &ButtonLong::changeToCanBePressed, true, kWhite},
  };
  for (const Case& c : steps) {
    SCOPED_TRACE(c.name);
    (button->*c.step)();
    EXPECT_EQ(button->canBePressed, c.pressable);
    EXPECT_EQ(button->getColor(), c.tint);
    // The captions grey and fade with the button, so that "not pressable" shows at a glance.
    for (eng::Label* label : {button->captionLabel, button->watchAdLabel}) {
      EXPECT_EQ(label->getColor(), c.pressable ? kWhite : ButtonLong::kNotPressableCaptionTint);
      // Full opacity has to come back as well as the colour, or a button greyed once would keep
      // faded captions.
      EXPECT_EQ(label->getOpacity(), c.pressable ? 255 : ButtonLong::kNotPressableCaptionOpacity);
    }
  }
}

TEST(ButtonLongTest, WatchAdLineIsAddedOnce) {
  HudStage stage;
  ButtonLong* button = ButtonLong::create(stage.layer, eng::Vec2(0, 0), "Change");
  ASSERT_NE(button, nullptr);
  // Creation has already added the line for this caption, so a second call must leave the two
  // children as they are.
  button->createWatchAdLabel();
  EXPECT_EQ(button->getChildrenCount(), 2u);
}
