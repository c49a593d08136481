/*
 * Checks the panel shown at the end of a run: its rise from below the screen, its coin and gem
 * rows, its four buttons and the "New best!" label. The amounts given to create fill the rows and
 * also decide whether each doubling button starts pressable. Two later calls change a built panel,
 * makeDoublingUnavailable to grey both doubling buttons and showNewBest to add the label.
 * Positions and sizes inside the panel are fractions of its content size, so they hold at any
 * screen size.
 */
#include "game/hud/GameOverTable.h"

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "hud/HudStage.h"

using game::ButtonLong;
using game::GameOverTable;

namespace {

const eng::Color3B kWhite{255, 255, 255};
const eng::Color3B kGrey{166, 166, 166};

// Looks through the direct children and returns the first label with exactly this text, or null.
// Captions inside the buttons are one level deeper and are not found.
const eng::Label* labelIn(const eng::Node* node, const std::string& text) {
  for (const eng::Node* child : node->getChildren())
    if (auto* label = dynamic_cast<const eng::Label*>(child); label && label->getString() == text) return label;
  return nullptr;
}

}  // namespace

TEST(GameOverTableTest, RisesFromBelowIntoTheMiddleInHalfASecond) {
  HudStage stage;
  GameOverTable* table = GameOverTable::create(stage.layer, 10, 2);
  ASSERT_NE(table, nullptr);
  stage.layer->addChild(table, 999);
  EXPECT_EQ(table->layer, stage.layer);
  EXPECT_NEAR(table->getBoundingBox().size.height, 0.35f * stage.H(), 1e-3);
  // The centre starts half a screen below the bottom edge, which hides the panel entirely, since
  // it is just 0.35 of the layer's height.
  EXPECT_EQ(table->getPosition(), eng::Vec2(stage.W() / 2, -stage.H() / 2));
  // Half a second is 30 frames, so the panel must still be short of its place after 29 and reach
  // it on the 30th. The extra second below shows that it then stays there.
  stage.rt.frames(29);
  EXPECT_LT(table->getPositionY(), stage.H() / 2 - 1);
  stage.rt.frames(1);
  EXPECT_NEAR(table->getPositionY(), stage.H() / 2, 1e-3);
  stage.rt.advance(1);
  EXPECT_NEAR(table->getPositionY(), stage.H() / 2, 1e-3);
}

TEST(GameOverTableTest, RowsOfCoinsAndGemsAndFourButtons) {
  HudStage stage;
  GameOverTable* table = GameOverTable::create(stage.layer, 120, 3);
  ASSERT_NE(table, nullptr);
  // Children are placed in the panel's unscaled space, so the expected positions use its content
  // size and not its bounding box.
  eng::Size size = table->getContentSize();
  float w = size.width, h = size.height;

  const eng::Label* title = labelIn(table, "Game over");
  ASSERT_NE(title, nullptr);
  EXPECT_FLOAT_EQ(title->getFontSize(), 0.1f * h);
  EXPECT_EQ(title->getPosition(), eng::Vec2(0.5f * w, 0.85f * h));
  EXPECT_EQ(title->getLocalZOrder(), 200);

  ASSERT_NE(table->coinsField, nullptr);
  ASSERT_NE(table->gemsField, nullptr);
  EXPECT_EQ(table->coinsField->valueLabel->getString(), "120");
  EXPECT_EQ(table->gemsField->valueLabel->getString(), "3");
  EXPECT_EQ(table->coinsField->getPosition(), eng::Vec2(0.4f * w, 0.65f * h));
  EXPECT_EQ(table->gemsField->getPosition(), eng::Vec2(0.4f * w, 0.45f * h));

  // The last field tells whether the button carries the extra watch-an-ad label, which the two
  // doubling buttons have and the other two lack.
  struct ButtonCase {
    ButtonLong* button;
    const char* caption;
    eng::Vec2 position;
    bool watchAd;
  };
  const ButtonCase buttons[] = {
      {table->doubleCoinsButton, "2x coins", eng::Vec2(0.725f * w, 0.65f * h), true},
      {table->doubleGemsButton, "2x gems", eng::Vec2(0.725f * w, 0.45f * h), true},
      {table->shopButton, "Shop", eng::Vec2(0.3f * w, 0.2f * h), false},
      {table->restartButton, "Restart", eng::Vec2(0.7f * w, 0.2f * h), false},
  };
  for (const ButtonCase& c : buttons) {
    SCOPED_TRACE(c.caption);
    ASSERT_NE(c.button, nullptr);
    EXPECT_EQ(c.button->getParent(), table);
    EXPECT_EQ(c.button->captionLabel->getString(), c.caption);
    EXPECT_EQ(c.button->getPosition(), c.position);
    EXPECT_EQ(c.button->watchAdLabel != nullptr, c.watchAd);
    // Their natural size for the panel, scaled with it.
    EXPECT_NEAR(c.button->getBoundingBox().size.height, 0.13f * h, 1e-3);
    EXPECT_TRUE(c.button->canBePressed);
    EXPECT_EQ(c.button->getColor(), kWhite);
    EXPECT_EQ(c.button->getLocalZOrder(), 100);
    // The run converts touches into the panel's space.
    eng::Vec2 centre = c.button->convertToWorldSpace(
        eng::Vec2(c.button->getContentSize().width / 2, c.button->getContentSize().height / 2));
    // The button's centre goes to the screen and back into the panel's space, the space its
    // bounding box is in. A button attached to another parent or scaled wrongly would miss its own
    // box.
    EXPECT_TRUE(c.button->getBoundingBox().containsPoint(table->convertToNodeSpace(centre)));
  }
}

TEST(GameOverTableTest, WithoutAnAdOnlyTheDoublingButtonsAreGrey) {
  HudStage stage;
  // One coin and one gem keep both doubling buttons pressable at first, so the grey seen below
  // must come from makeDoublingUnavailable and not from an empty amount.
  GameOverTable* table = GameOverTable::create(stage.layer, 1, 1);
  ASSERT_NE(table, nullptr);
  table->makeDoublingUnavailable();
  for (ButtonLong* button : {table->doubleCoinsButton, table->doubleGemsButton}) {
    EXPECT_FALSE(button->canBePressed);
    EXPECT_EQ(button->getColor(), kGrey);
  }
  for (ButtonLong* button : {table->shopButton, table->restartButton}) {
    EXPECT_TRUE(button->canBePressed);
    EXPECT_EQ(button->getColor(), kWhite);
  }
}

// With nothing to double, "2x" would show an ad and give nothing: it is greyed like a button
// without an ad. "Shop" and "Restart" always work.
TEST(GameOverTableTest, ADoublingButtonWithNothingToDoubleIsGrey) {
  struct Case {
    int coins, gems;
    bool coinsPressable, gemsPressable;
  };
  // The two amounts are judged separately: 5 coins and 0 gems leave "2x coins" pressable and grey
  // just "2x gems", and the third case is the reverse.
  for (const Case& c : {Case{0, 0, false, false}, Case{5, 0, true, false}, Case{0, 1, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.coins << " coins, " << c.gems << " gems");
    HudStage stage;
    GameOverTable* table = GameOverTable::create(stage.layer, c.coins, c.gems);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->doubleCoinsButton->canBePressed, c.coinsPressable);
    EXPECT_EQ(table->doubleCoinsButton->getColor(), c.coinsPressable ? kWhite : kGrey);
    EXPECT_EQ(table->doubleGemsButton->canBePressed, c.gemsPressable);
    EXPECT_EQ(table->doubleGemsButton->getColor(), c.gemsPressable ? kWhite : kGrey);
    EXPECT_TRUE(table->shopButton->canBePressed);
    EXPECT_TRUE(table->restartButton->canBePressed);
  }
}

TEST(GameOverTableTest, NewBestStandsClearOfTheRowsAndSettlesAtItsSize) {
  HudStage stage;
  GameOverTable* table = GameOverTable::create(stage.layer, 10, 0);
  ASSERT_NE(table, nullptr);
  stage.layer->addChild(table, 999);
  EXPECT_EQ(labelIn(table, "New best!"), nullptr) << "only when asked";
  table->showNewBest();
  // The second call must add nothing, which is why the labels are counted below: labelIn stops at
  // the first match and would not notice a duplicate.
  table->showNewBest();
  int shown = 0;
  for (const eng::Node* child : table->getChildren())
    if (auto* label = dynamic_cast<const eng::Label*>(child); label && label->getString() == "New best!") ++shown;
  EXPECT_EQ(shown, 1);
  const eng::Label* best = labelIn(table, "New best!");
  ASSERT_NE(best, nullptr);
  // By 1.5 seconds the rise and the label's own animation must both be over, with the label back
  // at scale 1. Its box is measured after that, since a box taken during the animation would have
  // another size.
  stage.rt.advance(1.5);
  EXPECT_NEAR(best->getScale(), 1.0f, 1e-4);
  EXPECT_EQ(best->getNumberOfRunningActions(), 0u) << "it stands still once the panel is up";
  // The free band is narrow. With buttons centred on their positions and 0.13 of the height tall,
  // the gems button ends at 0.45 - 0.065 = 0.385 and the bottom buttons begin at 0.2 + 0.065 =
  // 0.265, leaving 0.12 of the panel's height.
  eng::Rect bestBox = best->getBoundingBox();
  EXPECT_LE(bestBox.maxY(), table->doubleGemsButton->getBoundingBox().minY()) << "under the gems row";
  EXPECT_GE(bestBox.minY(), table->shopButton->getBoundingBox().maxY()) << "over the bottom buttons";
  EXPECT_GE(bestBox.minX(), 0);
  EXPECT_LE(bestBox.maxX(), table->getContentSize().width);
}

TEST(GameOverTableTest, FitsOnTheScreenWhenUp) {
  // The panel is sized by screen height, so the width it needs depends on the screen's shape. Two
  // sizes share the 9:16 shape at different resolutions and the third is 3:4.
  for (eng::Size screen : {eng::Size(540, 960), eng::Size(1080, 1920), eng::Size(768, 1024)}) {
    SCOPED_TRACE(screen.width);
    auto options = gameRuntimeOptions();
    options.screen = screen;
    HudStage stage(options);
    GameOverTable* table = GameOverTable::create(stage.layer, 1, 1);
    ASSERT_NE(table, nullptr);
    stage.layer->addChild(table, 999);
    stage.rt.advance(0.5);
    eng::Rect box = table->getBoundingBox();
    EXPECT_GE(box.minX(), 0);
    EXPECT_LE(box.maxX(), screen.width);
    EXPECT_GE(box.minY(), 0);
    EXPECT_LE(box.maxY(), screen.height);
  }
}
