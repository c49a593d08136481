/*
 * Checks a skill button: its picture and cost, its layers, and the cooldown that manageSkill
 * advances once per tick. Three public fields form the protocol with the run: isReady,
 * cooldownRunning and cooldown. Using a skill sets the cooldown to 100 but leaves it standing, and
 * it starts to fall by 2 a tick when cooldownRunning is set. At zero the button makes itself ready
 * again.
 */
#include "game/hud/SkillButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hud/HudStage.h"

using game::SkillButton;

namespace {

const eng::Color3B kBlue{89, 125, 206};
const eng::Color3B kRed{208, 70, 72};

// What the run does when a skill is used: pay, then wait for the effect.
void use(SkillButton* button) {
  // Clearing this flag matters on reuse: if it were still set from the last round, the countdown
  // would begin before the effect was delivered.
  button->cooldownRunning = false;
  button->isReady = false;
  button->cooldown = 100;
}

}  // namespace

TEST(SkillButtonTest, PictureAndCostByHeroAndSkill) {
  HudStage stage;
  struct Case {
    int hero, skill, mana, health;
    const char* picture;
    const char* cost;
    eng::Color3B colour;
  };
  // The picture's name is built from hero and skill, so hero 3 with skill 2 gives "Skill32.png".
  // The cost shown is the mana, in blue, even where health is also charged (40 and 7 shows 40).
  // The case with no mana and 20 health shows the health in red, and with both at zero a blue 0 is
  // shown.
  const Case cases[] = {
      {1, 1, 20, 0, "Skill11.png", "20", kBlue}, {2, 1, 35, 0, "Skill21.png", "35", kBlue},
      {2, 3, 0, 0, "Skill23.png", "0", kBlue},   {3, 1, 15, 0, "Skill31.png", "15", kBlue},
      {3, 2, 0, 20, "Skill32.png", "20", kRed},  {3, 3, 40, 7, "Skill33.png", "40", kBlue},
      {1, 2, 30, 9, "Skill12.png", "30", kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    SkillButton* button = SkillButton::create(stage.layer, eng::Vec2(10, 20), c.hero, c.skill, c.mana, c.health);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->heroType, c.hero);
    EXPECT_EQ(button->skillNumber, c.skill);
    ASSERT_NE(button->picture, nullptr);
    EXPECT_EQ(button->picture->getTexture(), eng::Sprite::create(c.picture)->getTexture());
    EXPECT_EQ(button->costLabel->getString(), c.cost);
    EXPECT_EQ(button->costLabel->getColor(), c.colour);
  }
}

TEST(SkillButtonTest, LayoutOfPictureCostAndOverlay) {
  HudStage stage;
  SkillButton* button = SkillButton::create(stage.layer, eng::Vec2(0.25f * stage.W(), 0.18f * stage.H()), 1, 1, 20, 0);
  ASSERT_NE(button, nullptr);
  stage.layer->addChild(button, 900);
  EXPECT_EQ(button->layer, stage.layer);
  EXPECT_EQ(button->getPosition(), eng::Vec2(0.25f * stage.W(), 0.18f * stage.H()));
  EXPECT_NEAR(button->getBoundingBox().size.height, 0.13f * stage.H(), 1e-3);
  // Picture, cost and overlay are laid out in the button's unscaled space, so the fractions below
  // refer to its content size.
  eng::Size size = button->getContentSize();

  eng::Rect picture = button->picture->getBoundingBox();
  EXPECT_NEAR(picture.size.width, 0.95f * size.width, 1e-3);
  EXPECT_NEAR(picture.size.height, 0.95f * size.height, 1e-3);
  EXPECT_NEAR(picture.midX(), 0.5f * size.width, 1e-3);
  EXPECT_EQ(button->picture->getLocalZOrder(), -2);

  EXPECT_FLOAT_EQ(button->costLabel->getFontSize(), 0.25f * size.height);
  // The negative height puts the centre of the cost just below the button's bottom edge.
  EXPECT_EQ(button->costLabel->getPosition(), eng::Vec2(0.5f * size.width, -0.05f * size.height));
  EXPECT_EQ(button->costLabel->getLocalZOrder(), 300);

  eng::ProgressNode* overlay = button->cooldownOverlay;
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(button->getChildByTag(SkillButton::kOverlayTag), overlay);
  EXPECT_EQ(overlay->getType(), eng::ProgressNode::Type::Radial);
  // Reversed, the sweep uncovers the picture in the opposite direction as the percentage falls
  // from 100 to 0.
  EXPECT_TRUE(overlay->isReverseDirection());
  EXPECT_EQ(overlay->getMidpoint(), eng::Vec2(0.5f, 0.5f));
  eng::Rect shade = overlay->getBoundingBox();
  EXPECT_NEAR(shade.minX(), 0, 1e-3);
  EXPECT_NEAR(shade.minY(), 0, 1e-3);
  EXPECT_NEAR(shade.size.width, 0.95f * size.width, 1e-3);
  EXPECT_NEAR(shade.size.height, 0.95f * size.height, 1e-3);
  EXPECT_EQ(overlay->getOpacity(), 100);
  EXPECT_FLOAT_EQ(overlay->getPercentage(), 0);
  EXPECT_EQ(overlay->getLocalZOrder(), -2);
  // Both behind the frame, the overlay over the picture.
  std::vector<eng::Node*> drawn;
  // Picture and overlay share the order -2, so their numbers alone don't tell which is drawn
  // first. The real drawing order is collected, and a smaller index means further back.
  button->forEachInDrawOrder([&](eng::Node* node) { drawn.push_back(node); });
  auto at = [&](eng::Node* node) { return std::find(drawn.begin(), drawn.end(), node) - drawn.begin(); };
  EXPECT_LT(at(button->picture), at(overlay));
  EXPECT_LT(at(overlay), at(button));
}

// The skill can be used at once: the cooldown is already 0 and no countdown is pending.
TEST(SkillButtonTest, CreatedReady) {
  HudStage stage;
  SkillButton* button = SkillButton::create(stage.layer, eng::Vec2(0, 0), 2, 2, 25, 0);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isReady);
  EXPECT_FALSE(button->cooldownRunning);
  EXPECT_EQ(button->cooldown, 0);
}

TEST(SkillButtonTest, CooldownWaitsFullForTheEffectThenTakesExactlyFiftyTicks) {
  HudStage stage;
  SkillButton* button = SkillButton::create(stage.layer, eng::Vec2(0, 0), 1, 1, 20, 0);
  ASSERT_NE(button, nullptr);
  use(button);

  // The effect has not been delivered yet (a pending blow, a running buff): no countdown at all.
  for (int tick = 0; tick < 500; ++tick) button->manageSkill();
  EXPECT_FALSE(button->isReady);
  EXPECT_EQ(button->cooldown, 100);
  EXPECT_FLOAT_EQ(button->cooldownOverlay->getPercentage(), 100);

  button->cooldownRunning = true;
  // Tick 1 leaves 98 and tick 49 leaves 100 - 98 = 2, with the overlay equal to the cooldown each
  // time. The 50th tick, outside the loop, must bring both to 0 and make the button ready.
  for (int tick = 1; tick <= 49; ++tick) {
    button->manageSkill();
    ASSERT_FALSE(button->isReady) << "ready after only " << tick << " ticks";
    ASSERT_EQ(button->cooldown, 100 - 2 * tick);
    ASSERT_FLOAT_EQ(button->cooldownOverlay->getPercentage(), static_cast<float>(100 - 2 * tick));
  }
  button->manageSkill();
  EXPECT_TRUE(button->isReady);
  EXPECT_EQ(button->cooldown, 0);
  EXPECT_FLOAT_EQ(button->cooldownOverlay->getPercentage(), 0);
}

TEST(SkillButtonTest, ReusedButtonCoolsDownAgain) {
  HudStage stage;
  SkillButton* button = SkillButton::create(stage.layer, eng::Vec2(0, 0), 3, 2, 0, 20);
  ASSERT_NE(button, nullptr);
  // The second round starts from whatever state the first one left behind, so it shows that use()
  // resets enough for a full cooldown.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    use(button);
    button->manageSkill();
    EXPECT_EQ(button->cooldown, 100);  // waits: the previous round's flag was cleared on use
    button->cooldownRunning = true;
    int ticks = 0;
    // The limit of 1000 ends the loop if the button never becomes ready, and the count below then
    // fails instead of the test hanging.
    while (!button->isReady && ticks < 1000) {
      button->manageSkill();
      ++ticks;
    }
    EXPECT_EQ(ticks, 50);
  }
}
