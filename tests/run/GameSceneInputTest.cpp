/*
 * Plays the scene through touches, taps and keys and checks which of them are accepted. Touches
 * are aimed at the screen position of a node, so they take the same path as a player's finger,
 * through skill buttons, islands and panels. Whether a hop began is read from canMove and
 * currentIsland. Tests of the game-over panel first end the run with a tick, since the panel does
 * not exist before it, and tests that change scene advance the time before looking at the new
 * layer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Director.h"
#include "run/RunFixture.h"

using game::StoreKey;

namespace {

// Half the content size is the centre in the node's own space; the conversion turns it into the
// world position that the touch calls expect.
eng::Vec2 screenCentre(const eng::Node* node) {
  eng::Size s = node->getContentSize();
  return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

// Runs the tick that notices the death as well, so the game-over panel is there on return.
void endRun(RunFixture& run) {
  run.scene->hero->health = 0;
  run.scene->hero->adjustValues();
  run.ticks(1);
}

// Names the first child of the running scene. With no scene, no child or a child of another type
// it returns an empty string, which matches no expected name.
const char* runningLayerName(RunFixture& run) {
  eng::Scene* scene = run.rt.director().getRunningScene();
  if (!scene || scene->getChildren().empty()) return "";
  auto* layer = dynamic_cast<eng::ColorLayer*>(scene->getChildren()[0]);
  return layer ? layer->layerClassName() : "";
}

}  // namespace

TEST(GameSceneInput, OnlyATapHopsNotADrag) {
  struct Case {
    float dx, dy;
    bool hops;
  };
  // Exactly 5 % of the height in either axis is already a drag.
  for (Case c : {Case{0, 0.06f, false}, Case{0.06f, 0, false}, Case{0, 0.05f, false}, Case{0.05f, 0, false},
                 Case{0, 0.04f, true}, Case{-0.04f, 0.04f, true}}) {
    RunFixture run;
    float H = run.rt.screen().height;
    // Whole pixels, so that a distance of exactly 5 % stays exact through the touch's conversions.
    const eng::Vec2 centre = screenCentre(run.scene->leftIsland);
    const eng::Vec2 end(std::round(centre.x), std::round(centre.y));
    // The touch ends on the island's centre and starts the offset away, so the drag distance alone
    // decides. Both offsets are shares of the height.
    const eng::Vec2 start(end.x - c.dx * H, end.y - c.dy * H);
    run.rt.touchBegan(start);
    run.rt.touchMoved(end);
    run.rt.touchEnded(end);
    // The axes are judged separately: 4 % in both is about 5.7 % along the diagonal, yet it still
    // counts as a tap.
    EXPECT_EQ(!run.scene->hero->canMove, c.hops) << c.dx << ", " << c.dy;
    if (c.hops) {
      EXPECT_EQ(run.scene->moveDirection, 0);
    }
  }
}

TEST(GameSceneInput, TapsDoNothingWhileHoppingFightingOrOpeningAChest) {
  RunFixture run;
  game::GameScene& scene = *run.scene;
  // Taken before the first hop; after a landing the neighbouring islands are different, so later
  // taps on the left island work out its centre again.
  eng::Vec2 left = screenCentre(scene.leftIsland);
  makeIsland(scene.forwardIsland, game::kChestObject);
  run.tapIsland(scene.forwardIsland);
  game::FloatingIsland* target = scene.currentIsland;
  run.rt.tap(left);  // mid-hop
  EXPECT_EQ(scene.currentIsland, target);
  run.rt.advance(0.5);
  ASSERT_EQ(scene.level, 1);
  run.rt.tap(screenCentre(scene.leftIsland));  // the chest is opening
  EXPECT_EQ(scene.currentIsland, target);
  run.rt.advance(0.3);

  // Enough health to outlast the first blow, so the fight is still going on when the taps arrive.
  putMonster(scene.forwardIsland, 1, 100000);
  run.tapIsland(scene.forwardIsland);
  run.rt.advance(0.6);
  ASSERT_FALSE(scene.hero->canMove);
  game::FloatingIsland* fighting = scene.currentIsland;
  for (eng::Vec2 p : {left, screenCentre(fighting)}) run.rt.tap(p);
  EXPECT_EQ(scene.currentIsland, fighting);
  EXPECT_EQ(scene.steppedOnTilesCount, 2);
}

TEST(GameSceneInput, SkillCostsMustBeAffordableAndHealthStrictlyAboveItsCost) {
  struct Case {
    int heroType, skill;
    float health, mana;
    bool used;
  };
  const Case cases[] = {
      {3, 2, 20, 100, false}, {3, 2, 20.5f, 100, true},  // the Warrior pays 20 health
      {1, 1, 100, 15, true},  {1, 1, 100, 14.9f, false},  // mana may equal the cost
  };
  for (const Case& c : cases) {
    RunFixture run({}, c.heroType);
    game::GameScene& scene = *run.scene;
    scene.hero->health = c.health;
    scene.hero->mana = c.mana;
    run.rt.tapNode(scene.skillButton(c.skill));
    std::string label = "hero " + std::to_string(c.heroType) + " health " + std::to_string(c.health);
    // A refusal costs nothing: the button stays ready, the use is not counted, and health and mana
    // keep their values.
    EXPECT_EQ(run.played("CANT.wav"), !c.used) << label;
    EXPECT_EQ(scene.skillButton(c.skill)->isReady, !c.used) << label;
    EXPECT_EQ(scene.skillsUsed, c.used ? 1 : 0) << label;
    if (!c.used) {
      EXPECT_FLOAT_EQ(scene.hero->health, c.health) << label;
      EXPECT_FLOAT_EQ(scene.hero->mana, c.mana) << label;
    }
  }
}

TEST(GameSceneInput, ATapOnACoolingSkillButtonReachesTheIslandBehindIt) {
  // The button and the island share one spot, so the same tap tells who took it. When ready, the
  // button takes it and arms the strike while the hero stays; when cooling, it lets the touch
  // through and the hero hops.
  for (bool ready : {false, true}) {
    RunFixture run({}, 1);
    game::GameScene& scene = *run.scene;
    game::SkillButton* button = scene.skillButton(1);
    // Bring the left island under the first skill button.
    eng::Vec2 under = scene.worldLayer->convertToNodeSpace(screenCentre(button));
    scene.leftIsland->setPosition(under);
    button->isReady = ready;
    run.rt.tapNode(button);
    EXPECT_EQ(scene.hero->canMove, ready) << "ready " << ready;
    EXPECT_EQ(scene.hero->bountyStrikePending, ready) << "ready " << ready;
  }
}

TEST(GameSceneInput, DoublingTheCoinsPaysOnceAndShowsTheDoubledAmount) {
  RunFixture run({{game::storeKey(StoreKey::Money), 0}});
  game::GameScene& scene = *run.scene;
  scene.runCoins = 120;
  endRun(run);
  ASSERT_EQ(run.stored(StoreKey::Money), 120);
  // Drops the ad events of the run's end, leaving those of the doubling tap.
  run.rt.ads.clear();
  run.rt.tapNode(scene.gameOverTable->doubleCoinsButton);
  EXPECT_EQ(run.stored(StoreKey::Money), 240);
  EXPECT_EQ(scene.runCoins, 240);
  EXPECT_EQ(scene.moneyLabel->amountLabel->getString(), "240");
  EXPECT_EQ(scene.gameOverTable->coinsField->valueLabel->getString(), "240");
  EXPECT_TRUE(run.played("Click.wav"));
  const auto& ads = run.rt.ads.events();
  EXPECT_NE(std::find(ads.begin(), ads.end(), "ad show 1"), ads.end());
  EXPECT_FALSE(scene.gameOverTable->doubleCoinsButton->canBePressed);

  // The run's end banked 120 and the doubling another 120; a second tap must not add the new total
  // of 240.
  run.rt.tapNode(scene.gameOverTable->doubleCoinsButton);
  EXPECT_TRUE(run.played("CANT.wav"));
  EXPECT_EQ(run.stored(StoreKey::Money), 240);
  EXPECT_TRUE(run.rt.store.keysSetSinceFlush().empty());
}

TEST(GameSceneInput, DoublingTheGemsBanksTheRunsGemsOnceMore) {
  for (bool adReady : {true, false}) {
    RunFixture run({{game::storeKey(StoreKey::Gem), 10}}, 1, adReady);
    game::GameScene& scene = *run.scene;
    // Gems are stored when they are won, not at the end of the run, and setting the field skips
    // that. The store therefore still holds 10 at the tap; doubling adds 3 for 13, while the panel
    // shows 3 x 2 = 6.
    scene.runGems = 3;
    endRun(run);
    run.rt.tapNode(scene.gameOverTable->doubleGemsButton);
    EXPECT_EQ(run.stored(StoreKey::Gem), adReady ? 13 : 10);
    EXPECT_EQ(scene.gameOverTable->gemsField->valueLabel->getString(), adReady ? "6" : "3");
    EXPECT_EQ(run.played("CANT.wav"), !adReady);
  }
}

// A run without gems has nothing to double: "2x gems" is refused, shows no ad and banks nothing.
TEST(GameSceneInput, DoublingNothingIsRefusedWithoutAnAd) {
  RunFixture run({{game::storeKey(StoreKey::Gem), 10}});
  game::GameScene& scene = *run.scene;
  // Coins are present so that the test can show the refusal affects the gem button alone.
  scene.runCoins = 30;
  endRun(run);
  run.rt.ads.clear();
  run.rt.tapNode(scene.gameOverTable->doubleGemsButton);
  EXPECT_TRUE(run.played("CANT.wav"));
  EXPECT_FALSE(run.played("Click.wav"));
  EXPECT_TRUE(run.rt.ads.events().empty());
  EXPECT_EQ(run.stored(StoreKey::Gem), 10);
  EXPECT_TRUE(scene.gameOverTable->doubleCoinsButton->canBePressed) << "the coins can still be doubled";
}

TEST(GameSceneInput, GivingUpEndsTheRunOnTheNextTick) {
  RunFixture run({{game::storeKey(StoreKey::Money), 7}});
  game::GameScene& scene = *run.scene;
  scene.runCoins = 5;
  run.rt.tapNode(scene.pauseButton);
  ASSERT_NE(scene.pauseTable, nullptr);
  game::ButtonLong* giveUp = scene.pauseTable->giveUpButton;
  run.rt.advance(1.0);  // the panel has risen
  run.rt.tapNode(giveUp);
  // Giving up lifts the pause and kills the hero, but the run ends in the tick after that. The
  // pause has to go first, because the clock stands still while it lasts.
  EXPECT_FALSE(scene.paused);
  EXPECT_TRUE(scene.hero->isDead);
  EXPECT_FALSE(scene.gameOver);
  run.ticks(1);
  EXPECT_TRUE(scene.gameOver);
  EXPECT_NE(scene.gameOverTable, nullptr);
  EXPECT_EQ(run.stored(StoreKey::Money), 12);
  EXPECT_EQ(run.timesPlayed("GameOver.wav"), 1);
}

TEST(GameSceneInput, TheTouchesBeforeTheGameOverPanelExistsDoNothing) {
  RunFixture run;
  // The death is set by hand instead of through endRun, whose tick would build the panel. The tap
  // arrives while gameOverTable is still null.
  run.scene->hero->health = 0;
  run.scene->hero->adjustValues();
  run.rt.tap(eng::Vec2(270, 480));
  EXPECT_EQ(run.scene->gameOverTable, nullptr);
  EXPECT_FALSE(run.played("Click.wav"));
}

TEST(GameSceneInput, RestartAndShopChangeScene) {
  struct Case {
    bool restart;
    const char* expected;
  };
  for (Case c : {Case{true, "GameScene"}, Case{false, "ShopScene"}}) {
    RunFixture run;
    endRun(run);
    game::GameOverTable* table = run.scene->gameOverTable;
    run.rt.tapNode(c.restart ? table->restartButton : table->shopButton);
    // Gives the scene change time to finish before the running layer is read.
    run.rt.advance(1.1);
    EXPECT_STREQ(runningLayerName(run), c.expected);
  }
}

TEST(GameSceneInput, KeysActAsTapsOnTheirNodes) {
  RunFixture run({}, 1);
  game::GameScene& scene = *run.scene;
  game::FloatingIsland* right = scene.rightIsland;
  // An empty island starts no fight and no chest, so the hero is free for the next key after
  // landing.
  makeIsland(right, game::kNothing);
  run.rt.key(eng::KeyCode::Right);
  EXPECT_EQ(scene.currentIsland, right);
  EXPECT_EQ(scene.moveDirection, 2);
  run.rt.key(eng::KeyCode::Left);  // mid-hop: nothing
  EXPECT_EQ(scene.currentIsland, right);
  run.rt.advance(0.55);

  // Read again after the landing, because forwardIsland now refers to the island ahead of the new
  // position.
  game::FloatingIsland* ahead = scene.forwardIsland;
  makeIsland(ahead, game::kNothing);
  run.rt.key(eng::KeyCode::Up);
  EXPECT_EQ(scene.currentIsland, ahead);
  EXPECT_EQ(scene.moveDirection, 1);
  run.rt.advance(0.55);

  run.rt.key(eng::KeyCode::Digit2);
  EXPECT_TRUE(scene.hero->vitalyzeActive);
  run.rt.key(eng::KeyCode::Digit2);  // cooling: a tap that lands on nothing
  EXPECT_EQ(scene.skillsUsed, 1);

  run.rt.key(eng::KeyCode::Escape);
  EXPECT_TRUE(scene.paused);
  // The panel needs time to rise, since the key acts as a tap on its resume button.
  run.rt.advance(1.0);
  run.rt.key(eng::KeyCode::P);
  EXPECT_FALSE(scene.paused);

  endRun(run);
  run.rt.key(eng::KeyCode::Return);
  run.rt.advance(1.1);
  EXPECT_STREQ(runningLayerName(run), "GameScene");
  // The layer name would also match the run that just ended, so the address shows that a new scene
  // was made.
  EXPECT_NE(run.rt.director().getRunningScene()->getChildren()[0], static_cast<eng::Node*>(&scene));
}
