/*
 * Checks the pause panel, which is an invisible full-screen node holding a visible background with
 * the title, the run's amounts and two buttons. The two nodes move separately: the background
 * rises inside the node in one second, while disAppearAnimation lowers the node itself in half a
 * second and removes it. Closing therefore works the same at any point of the rise.
 */
#include "game/hud/PauseTable.h"

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "hud/HudStage.h"

using game::PauseTable;

namespace {

// Direct children only, exact text, null if nothing matches. For this panel the node to search is
// the background, where the title hangs.
const eng::Label* labelIn(const eng::Node* node, const std::string& text) {
  for (const eng::Node* child : node->getChildren())
    if (auto* label = dynamic_cast<const eng::Label*>(child); label && label->getString() == text) return label;
  return nullptr;
}

// Where the run finds a touch: in the background's space, against the button's box.
bool touchHits(const PauseTable* table, const eng::Node* button) {
  // The button's centre is taken to the screen and then into the background's space. As the
  // buttons are children of the background, their bounding boxes are in that same space.
  eng::Size s = button->getContentSize();
  eng::Vec2 onScreen = button->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
  return button->getBoundingBox().containsPoint(table->background->convertToNodeSpace(onScreen));
}

}  // namespace

TEST(PauseTableTest, InvisibleFullScreenNodeWithTheRunsNumbers) {
  struct Case {
    int coins, gems;
    const char* coinsText;
    const char* gemsText;
  };
  for (const Case& c : {Case{0, 0, "0", "0"}, Case{120, 3, "120", "3"}}) {
    SCOPED_TRACE(c.coinsText);
    HudStage stage;
    PauseTable* table = PauseTable::create(stage.layer, c.coins, c.gems);
    ASSERT_NE(table, nullptr);
    stage.layer->addChild(table, 999);
    EXPECT_EQ(table->layer, stage.layer);
    EXPECT_EQ(table->getContentSize(), eng::Size(stage.W(), stage.H()));
    EXPECT_EQ(table->getPosition(), eng::Vec2(stage.W() / 2, stage.H() / 2));
    // Opacity 0 and no texture mean that the node itself draws nothing. It serves as the
    // full-screen parent that carries the background.
    EXPECT_EQ(table->getOpacity(), 0);
    EXPECT_EQ(table->getTexture(), nullptr);
    ASSERT_NE(table->coinsField, nullptr);
    ASSERT_NE(table->gemsField, nullptr);
    EXPECT_EQ(table->coinsField->valueLabel->getString(), c.coinsText);
    EXPECT_EQ(table->gemsField->valueLabel->getString(), c.gemsText);
  }
}

TEST(PauseTableTest, ContentOnTheBackground) {
  HudStage stage;
  PauseTable* table = PauseTable::create(stage.layer, 5, 1);
  ASSERT_NE(table, nullptr);
  eng::Sprite* background = table->background;
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->getTexture(), eng::Sprite::create("SkillTable.png")->getTexture());
  EXPECT_EQ(background->getLocalZOrder(), 100);
  EXPECT_NEAR(background->getBoundingBox().size.height, 0.2f * stage.H(), 1e-3);
  // The unscaled size is the base for all positions below, since the background's children are
  // placed in its own space.
  eng::Size size = background->getContentSize();
  float w = size.width, h = size.height;

  const eng::Label* title = labelIn(background, "Pause");
  ASSERT_NE(title, nullptr);
  EXPECT_FLOAT_EQ(title->getFontSize(), 0.2f * h);
  EXPECT_EQ(title->getPosition(), eng::Vec2(0.5f * w, 0.8f * h));
  EXPECT_EQ(title->getLocalZOrder(), 200);

  EXPECT_EQ(table->coinsField->getParent(), background);
  EXPECT_EQ(table->coinsField->getPosition(), eng::Vec2(0.35f * w, 0.55f * h));
  EXPECT_EQ(table->gemsField->getPosition(), eng::Vec2(0.75f * w, 0.55f * h));

  struct ButtonCase {
    game::ButtonLong* button;
    const char* caption;
    eng::Vec2 position;
  };
  for (const ButtonCase& c : {ButtonCase{table->resumeButton, "Resume", eng::Vec2(0.3f * w, 0.25f * h)},
                              ButtonCase{table->giveUpButton, "Give up", eng::Vec2(0.7f * w, 0.25f * h)}}) {
    SCOPED_TRACE(c.caption);
    ASSERT_NE(c.button, nullptr);
    EXPECT_EQ(c.button->getParent(), background);
    EXPECT_EQ(c.button->captionLabel->getString(), c.caption);
    EXPECT_EQ(c.button->getPosition(), c.position);
    EXPECT_NEAR(c.button->getBoundingBox().size.height, 0.225f * h, 1e-3);
    EXPECT_TRUE(c.button->canBePressed);
    EXPECT_EQ(c.button->watchAdLabel, nullptr);
    EXPECT_EQ(c.button->getLocalZOrder(), 100);
  }
}

TEST(PauseTableTest, BackgroundRisesIntoTheMiddleInOneSecond) {
  HudStage stage;
  PauseTable* table = PauseTable::create(stage.layer, 0, 0);
  ASSERT_NE(table, nullptr);
  stage.layer->addChild(table, 999);
  eng::Sprite* background = table->background;
  // This position is within the full-screen node, whose size equals the layer's, so the middle of
  // the node is also the middle of the screen.
  EXPECT_EQ(background->getPosition(), eng::Vec2(stage.W() / 2, -stage.H() / 2));
  stage.rt.advance(0.5);
  // The path runs from -H/2 to H/2 at an even speed, so after half of the second the centre is at
  // 0.
  EXPECT_NEAR(background->getPositionY(), 0, 1e-2);
  // Frame 59 of 60 must still be short of the middle and frame 60 must land on it.
  stage.rt.frames(29);
  EXPECT_LT(background->getPositionY(), stage.H() / 2 - 1);
  stage.rt.frames(1);
  EXPECT_EQ(background->getPosition(), eng::Vec2(stage.W() / 2, stage.H() / 2));
  // Up, its buttons are where the run looks for them, and on the screen.
  for (const game::ButtonLong* button : {table->resumeButton, table->giveUpButton}) {
    EXPECT_TRUE(touchHits(table, button));
    eng::Vec2 centre = button->convertToWorldSpace(eng::Vec2(button->getContentSize().width / 2, 0));
    EXPECT_GT(centre.x, 0);
    EXPECT_LT(centre.x, stage.W());
  }
}

// Three moments of closing share one expected timetable, because the fall moves the node and not
// the background that may still be rising.
TEST(PauseTableTest, DisappearDropsTheWholePanelAndRemovesIt) {
  struct Case {
    const char* name;
    double closedAfterSeconds;
  };
  for (const Case& c : {Case{"once up", 1.0}, Case{"while still rising", 0.3}, Case{"at once", 0.0}}) {
    SCOPED_TRACE(c.name);
    HudStage stage;
    PauseTable* table = PauseTable::create(stage.layer, 0, 0);
    ASSERT_NE(table, nullptr);
    stage.layer->addChild(table, 999);
    stage.rt.advance(c.closedAfterSeconds);
    table->disAppearAnimation();
    // A second fall added to the first would move the node faster or remove it at another time,
    // and the checks below would fail.
    table->disAppearAnimation();  // a second close changes nothing
    stage.rt.advance(0.25);
    // The node falls from H/2 towards -H/2 in half a second, so a quarter of a second brings it to
    // 0. The remaining quarter is 15 frames: still attached after 14, gone on the next.
    EXPECT_NEAR(table->getPositionY(), 0, 1e-2);
    stage.rt.frames(14);
    ASSERT_EQ(table->getParent(), stage.layer);
    stage.rt.frames(1);
    EXPECT_EQ(stage.layer->getChildrenCount(), 0u);
  }
}
