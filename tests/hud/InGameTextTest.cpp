/*
 * Checks the short-lived texts that rise from a picked-up coin or gem and remove themselves after
 * half a second. The coin text shows the amount passed in and rises by a random distance. The gem
 * text rises by a fixed one, and creating it also adds the gems to the store and flushes them, so
 * it must be created once per gem picked up.
 */
#include "game/hud/InGameText.h"

#include <gtest/gtest.h>

#include "engine/Label.h"
#include "game/shell/StoreKeys.h"
#include "hud/HudStage.h"

using game::InGameText;

namespace {

// Returns the first direct child that is a label, or null if there is none.
eng::Label* numberOf(InGameText* text) {
  for (eng::Node* child : text->getChildren())
    if (auto* label = dynamic_cast<eng::Label*>(child)) return label;
  return nullptr;
}

}  // namespace

TEST(InGameTextTest, CoinTextShowsTheAmountRisesByChanceAndLeaves) {
  HudStage stage;
  stage.rt.random.push({250});  // 250 mod 100 = 50: half the extra rise
  InGameText* text = InGameText::createMoneyLabel(stage.layer, eng::Vec2(100, 200), 17);
  ASSERT_NE(text, nullptr);
  stage.layer->addChild(text, 900);
  EXPECT_NEAR(text->getBoundingBox().size.width, 0.04f * stage.W(), 1e-3);
  eng::Label* number = numberOf(text);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->getString(), "17");
  // Anchored at the middle of its right edge, the number keeps that edge beside the icon and grows
  // leftwards as it gets longer.
  EXPECT_EQ(number->getAnchorPoint(), eng::Vec2(1, 0.5f));
  float h = text->getContentSize().height;
  EXPECT_LT(number->getPosition().x, 0);  // left of the icon
  EXPECT_FLOAT_EQ(number->getFontSize(), h);

  // Stops one frame before the end, while the text must still be on the layer. The next frame
  // completes the half second and removes it.
  stage.rt.advance(0.5 - eng::HeadlessRuntime::kFrameSeconds);
  ASSERT_EQ(text->getParent(), stage.layer);
  stage.rt.frames(1);
  EXPECT_EQ(stage.layer->getChildrenCount(), 0u);
}

TEST(InGameTextTest, CoinTextRiseFollowsTheDraw) {
  // The ends of the draw's range: 0 gives a rise of 0.5 of the height, and 99 gives 0.5 + 0.495 =
  // 0.995 of it.
  for (long draw : {0L, 99L}) {
    SCOPED_TRACE(draw);
    HudStage stage;
    stage.rt.random.push({draw});
    InGameText* text = InGameText::createMoneyLabel(stage.layer, eng::Vec2(100, 200), 3);
    ASSERT_NE(text, nullptr);
    stage.layer->addChild(text);
    float h = text->getContentSize().height;
    // The height is read one frame early because the text is gone at half a second. It is then
    // nearly at the top, hence the lower bound of 0.9 of the full rise.
    stage.rt.advance(0.5 - eng::HeadlessRuntime::kFrameSeconds);
    float risen = text->getPositionY() - 200;
    float full = 0.5f * h + 0.5f * h * static_cast<float>(draw) / 100;
    EXPECT_GT(risen, 0.9f * full);
    EXPECT_LE(risen, full + 1e-3f);
  }
}

TEST(InGameTextTest, GemTextBanksItsGemsAtOnce) {
  struct Case {
    const char* name;
    eng::MemoryProgressStore::Values store;
    int shown;
    int gemsAfter;
  };
  // The const references also keep a string returned by value alive until the test ends.
  const std::string& gem = game::storeKey(game::StoreKey::Gem);
  const std::string& doubleGems = game::upgradeKey(4, 10);
  ASSERT_EQ(doubleGems, "SS410.png");
  const Case cases[] = {
      {"no upgrade", {}, 1, 1},
      {"gems already", {{gem, 7}}, 1, 8},
      {"double gems", {{gem, 7}, {doubleGems, 1}}, 2, 9},
      {"a level above the cap counts as the cap", {{doubleGems, 2}}, 2, 2},
      {"a negative level counts as none", {{doubleGems, -1}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto options = gameRuntimeOptions();
    options.storeValues = c.store;
    HudStage stage(options);
    // The text is never added to the layer, so the gems must be banked by creation itself and not
    // by the animation or its end.
    InGameText* text = InGameText::createGemLabel(stage.layer, eng::Vec2(50, 50));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(numberOf(text)->getString(), std::to_string(c.shown));
    EXPECT_EQ(stage.rt.store.values().at(gem), c.gemsAfter);
    // One flush that includes the gem key, with no key set after it, means that the new total is
    // already saved.
    ASSERT_EQ(stage.rt.store.flushCount(), 1u);
    EXPECT_TRUE(stage.rt.store.flushes()[0].count(gem));
    EXPECT_TRUE(stage.rt.store.keysSetSinceFlush().empty());
  }
}

TEST(InGameTextTest, GemTextRisesHalfItsHeightAndLeaves) {
  HudStage stage;
  InGameText* text = InGameText::createGemLabel(stage.layer, eng::Vec2(50, 50));
  ASSERT_NE(text, nullptr);
  stage.layer->addChild(text, 900);
  float h = text->getContentSize().height;
  EXPECT_NEAR(text->getBoundingBox().size.width, 0.04f * stage.W(), 1e-3);
  stage.rt.advance(0.25);
  // The full rise is half the height, so halfway through the time it has covered a quarter.
  EXPECT_NEAR(text->getPositionY(), 50 + h / 4, 1e-3);
  stage.rt.advance(0.25);
  EXPECT_EQ(stage.layer->getChildrenCount(), 0u);
}

TEST(InGameTextTest, TwoGemsTwoFlushes) {
  HudStage stage;
  InGameText::createGemLabel(stage.layer, eng::Vec2(0, 0));
  InGameText::createGemLabel(stage.layer, eng::Vec2(0, 0));
  // Each creation adds to the stored total, so two give 2, and each flushes for itself instead of
  // sharing one write.
  EXPECT_EQ(stage.rt.store.values().at(game::storeKey(game::StoreKey::Gem)), 2);
  EXPECT_EQ(stage.rt.store.flushCount(), 2u);
}
