/*
 * Checks the heroes' skills from the tap on the button to the end of the cooldown. Three patterns
 * appear: instant skills act and start cooling down at once, timed skills cool down after their
 * buff ends, and armed skills wait for the blow or the gathering they were meant for. Tests count
 * in ticks on both sides of a limit, so a timer that is off by one fails. The fixture's hero type
 * decides which skills the three buttons hold.
 */
#include <gtest/gtest.h>

#include "game/hud/InGameText.h"
#include "run/RunFixture.h"

using game::StoreKey;

namespace {

// Counts the floating coin or gem texts standing at a point of the world.
int textsAt(const game::GameScene& scene, eng::Vec2 at) {
  int count = 0;
  // The texts rise after they appear, so any height from the spot upwards is accepted, while the
  // horizontal position must match within half a unit.
  for (eng::Node* child : scene.worldLayer->getChildren())
    if (dynamic_cast<game::InGameText*>(child) && std::abs(child->getPositionX() - at.x) < 0.5f &&
        child->getPositionY() >= at.y - 0.5f)
      ++count;
  return count;
}

eng::Vec2 textSpotAbove(const game::GameScene& scene, const eng::Node* node) {
  // The offset is a share of the scene's height, so the spot scales with the scene. Node and texts
  // are compared by their own positions, which suits children of the same layer.
  return eng::Vec2(node->getPositionX(), node->getPositionY() + 0.055f * scene.getContentSize().height);
}

}  // namespace

TEST(GameSceneSkill, VitalyzeHealsAndShieldsForExactlyFiveHundredTicks) {
  RunFixture run({}, 1);
  game::GameScene& scene = *run.scene;
  scene.hero->health = 50;
  run.rt.tapNode(scene.skillButton(2));
  scene.hero->canMove = false;  // stays on its island for the whole test
  // The effect is immediate: 10 health gained, 10 mana spent, and 0.10 added to a damage reduction
  // of 0.25.
  EXPECT_FLOAT_EQ(scene.hero->health, 60);
  EXPECT_FLOAT_EQ(scene.hero->mana, 90);
  EXPECT_NEAR(scene.hero->damageReduction, 0.35f, 1e-6);
  EXPECT_TRUE(scene.hero->vitalyzeActive);
  EXPECT_NE(scene.runFrame->getChildByName("BUFF"), nullptr);
  EXPECT_EQ(scene.skillsUsed, 1);
  EXPECT_TRUE(run.played("Heal.wav"));

  // One tick short of the end the buff must still hold in full, and its cooldown must not have
  // begun.
  run.ticks(499);
  EXPECT_NEAR(scene.hero->damageReduction, 0.35f, 1e-6);
  EXPECT_FALSE(scene.skillButton(2)->cooldownRunning);
  run.ticks(1);
  // Only the skill's own 0.10 is taken away; the hero's basic reduction of 0.25 remains.
  EXPECT_NEAR(scene.hero->damageReduction, 0.25f, 1e-6);
  EXPECT_FALSE(scene.hero->vitalyzeActive);
  EXPECT_TRUE(scene.skillButton(2)->cooldownRunning);
  // The cooldown lasts 50 ticks counted from the end of the buff, so the skill is not ready after
  // 49.
  run.ticks(49);
  EXPECT_FALSE(scene.skillButton(2)->isReady);
  run.ticks(1);
  EXPECT_TRUE(scene.skillButton(2)->isReady);
  run.rt.advance(0.5);
  EXPECT_EQ(scene.runFrame->getChildByName("BUFF"), nullptr) << "the buff icon fades and leaves";
}

TEST(GameSceneSkill, PausingStopsTheBuffTimer) {
  RunFixture run({}, 3);
  game::GameScene& scene = *run.scene;
  run.rt.tapNode(scene.skillButton(3));
  scene.hero->canMove = false;
  EXPECT_TRUE(scene.hero->animalSpiritActive);
  EXPECT_TRUE(run.played("Wolf.wav"));
  run.ticks(400);
  run.rt.tapNode(scene.pauseButton);
  // Time under the pause must not count: 400 ticks before it and 99 + 1 after it make up the full
  // 500.
  run.rt.advance(20);
  EXPECT_TRUE(scene.hero->animalSpiritActive);
  run.rt.tapNode(scene.pauseTable->resumeButton);
  run.ticks(99);
  EXPECT_TRUE(scene.hero->animalSpiritActive);
  run.ticks(1);
  EXPECT_FALSE(scene.hero->animalSpiritActive);
  EXPECT_TRUE(scene.skillButton(3)->cooldownRunning);
}

TEST(GameSceneSkill, InstantSkillsTable) {
  struct Case {
    int heroType, skill, bodyUpgrade;
    float health, mana;
    float expectedHealth, expectedMana;
    int expectedCoins;
  };
  // Heal costs 25 mana and restores 25 health, so 30 becomes 55. Body to mind costs no mana of its
  // own, and its coins come only from the upgrade: level 3 pays 20 x 0.3 = 6, level 0 pays
  // nothing.
  const Case cases[] = {
      {2, 2, 0, 30, 100, 55, 75, 0},   // Heal: a quarter of maximum health
      {3, 2, 3, 100, 50, 80, 70, 6},   // Body to mind: 20 health for 20 mana and 0.2 x 100 x 0.3 coins
      {3, 2, 0, 100, 50, 80, 70, 0},
  };
  for (const Case& c : cases) {
    RunFixture run({{game::upgradeKey(3, 3), c.bodyUpgrade}}, c.heroType);
    game::GameScene& scene = *run.scene;
    // Set before the tap, because the skill changes both values at once.
    scene.hero->health = c.health;
    scene.hero->mana = c.mana;
    run.rt.tapNode(scene.skillButton(c.skill));
    std::string label = "hero " + std::to_string(c.heroType) + " skill " + std::to_string(c.skill);
    EXPECT_FLOAT_EQ(scene.hero->health, c.expectedHealth) << label;
    EXPECT_FLOAT_EQ(scene.hero->mana, c.expectedMana) << label;
    EXPECT_EQ(scene.runCoins, c.expectedCoins) << label;
    EXPECT_TRUE(scene.skillButton(c.skill)->cooldownRunning) << label << ": the cooldown starts at once";
    EXPECT_FALSE(scene.skillButton(c.skill)->isReady) << label;
    run.ticks(50);
    EXPECT_TRUE(scene.skillButton(c.skill)->isReady) << label;
  }
}

TEST(GameSceneSkill, ArmedBlowsWaitForTheirBlowBeforeTheCooldown) {
  RunFixture run({}, 1);
  game::GameScene& scene = *run.scene;
  run.rt.tapNode(scene.skillButton(1));
  EXPECT_TRUE(scene.hero->bountyStrikePending);
  // Longer than the 50 ticks of the skills above, to show that waiting for a blow uses up none of
  // the cooldown, which still stands at 100.
  run.ticks(60);
  EXPECT_FALSE(scene.skillButton(1)->cooldownRunning);
  EXPECT_EQ(scene.skillButton(1)->cooldown, 100);
  // The strike lands on the next monster: damage x 1.25 and coins of that damage.
  game::Monster* monster = putMonster(scene.forwardIsland, 1, 100000);
  // Queued before the tap so that the fight uses these draws and the damage comes out exact.
  run.rt.random.push({50, 20, 50});
  run.tapIsland(scene.forwardIsland);
  run.rt.advance(0.5);
  // The monster has far more health than one blow can take, so the difference is the strike alone:
  // 10 x 1.25 = 12.5. The coins drop the fraction and come to 12.
  EXPECT_NEAR(100000 - monster->health, 12.5f, 0.01f);
  EXPECT_EQ(scene.runCoins, 12);
  EXPECT_TRUE(run.played("Luck.wav"));
  EXPECT_TRUE(scene.skillButton(1)->cooldownRunning);
  EXPECT_FALSE(scene.hero->bountyStrikePending);
}

TEST(GameSceneSkill, TelekinesisGathersTheRowAheadOnTheNextTick) {
  RunFixture run({{game::storeKey(StoreKey::Gem), 0}}, 2);
  game::GameScene& scene = *run.scene;
  makeIsland(scene.leftIsland, game::kCoinObject);
  putMonster(scene.rightIsland, 0);
  makeIsland(scene.forwardIsland, game::kGemObject);
  run.rt.random.push({0});  // the coin's base: 11
  run.rt.tapNode(scene.skillButton(3));
  EXPECT_FLOAT_EQ(scene.hero->mana, 50);
  // The tap only takes the mana and arms the skill; the gathering happens on this tick.
  run.ticks(1);
  EXPECT_TRUE(run.played("Telekinesis.wavf"));
  EXPECT_EQ(scene.runCoins, 11);
  EXPECT_EQ(scene.runGems, 1);
  // The gem is stored at the pickup, without waiting for the end of the run.
  EXPECT_EQ(run.stored(StoreKey::Gem), 1);
  EXPECT_TRUE(scene.leftIsland->collected);
  EXPECT_TRUE(scene.forwardIsland->collected);
  EXPECT_FALSE(scene.rightIsland->collected) << "monsters stay";
  EXPECT_EQ(textsAt(scene, textSpotAbove(scene, scene.leftIsland)), 1) << "the coins rise over their island";
  EXPECT_EQ(textsAt(scene, textSpotAbove(scene, scene.hero)), 1) << "the gem over the hero";
  EXPECT_TRUE(scene.skillButton(3)->cooldownRunning);

  // Landing on an emptied island pays nothing more.
  run.tapIsland(scene.leftIsland);
  // The island was marked as collected when the skill emptied it, so the landing leaves the total
  // at 11.
  run.rt.advance(0.55);
  EXPECT_EQ(scene.runCoins, 11);
}

TEST(GameSceneSkill, TelekinesisDuringAFightWaitsForTheKillAndGathersTheNewRow) {
  RunFixture run({}, 2, true, 11);
  game::GameScene& scene = *run.scene;
  // Together with the monster's 60 health this keeps the fight going past the landing, so the
  // skill can be used in the middle of it.
  scene.hero->attackDelay = 0.3f;
  game::Monster* monster = putMonster(scene.forwardIsland, 1, 60);
  run.tapIsland(scene.forwardIsland);
  run.rt.advance(0.55);
  ASSERT_FALSE(monster->isDead);
  run.rt.tapNode(scene.skillButton(3));
  ASSERT_TRUE(scene.hero->telekinesisPending);
  run.ticks(10);
  EXPECT_TRUE(scene.hero->telekinesisPending) << "nothing to gather while fighting";
  EXPECT_FALSE(scene.skillButton(3)->cooldownRunning);
  // Being able to move again marks the end of the fight. The limit of 600 frames keeps a fight
  // that does not end from hanging the test; the assertion below then fails instead.
  for (int frame = 0; frame < 600 && !scene.hero->canMove; ++frame) run.rt.frames(1);
  ASSERT_TRUE(monster->isDead);
  run.ticks(1);
  EXPECT_FALSE(scene.hero->telekinesisPending);
  EXPECT_TRUE(scene.skillButton(3)->cooldownRunning);
  for (game::FloatingIsland* island : {scene.leftIsland, scene.rightIsland, scene.forwardIsland}) {
    // The new row's content is random, so the expected result comes from each island's kind: these
    // four are gathered, and anything else must stay uncollected.
    bool gathered = island->kind == game::kCoinObject || island->kind == game::kPotionObject ||
                    island->kind == game::kChestObject || island->kind == game::kGemObject;
    EXPECT_EQ(island->collected, gathered) << "kind " << island->kind;
  }
}

TEST(GameSceneSkill, TelekinesisOnABossRowGathersOnlyTheIslandAhead) {
  RunFixture run({}, 2);
  game::GameScene& scene = *run.scene;
  // Puts the next hop on a boss row, where the left and right islands are null, so the skill has
  // to cope with missing neighbours.
  scene.level = 99;
  makeIsland(scene.forwardIsland, game::kNothing);
  run.tapIsland(scene.forwardIsland);
  run.rt.advance(0.55);
  ASSERT_EQ(scene.level, 100);
  run.rt.tapNode(scene.skillButton(3));
  run.ticks(1);
  // The skill goes off even though it finds nothing to take; the boss ahead is not gathered and no
  // coins are paid.
  EXPECT_TRUE(run.played("Telekinesis.wavf"));
  EXPECT_EQ(scene.runCoins, 0);
  EXPECT_FALSE(scene.forwardIsland->collected);
}
