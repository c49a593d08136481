#include "game/run/FightEffects.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/FrameSignature.h"
#include "game/hud/RunHint.h"
#include "run/RunFixture.h"

using game::StoreKey;
using game::storeKey;

namespace {

constexpr float kTough = 100000;  // a monster that outlives the test

// Hops forward onto a monster; the draws are the monster's first delay, then the hero's damage
// factor and critical roll (a roll of 0 or 1 is critical without upgrades).
game::Monster* landOnMonster(RunFixture& run, float health, std::initializer_list<long> draws) {
  game::Monster* monster = putMonster(run.scene->forwardIsland, 1, health);
  run.rt.random.push(draws);
  run.tapIsland(run.scene->forwardIsland);
  run.rt.advance(0.5);
  return monster;
}

bool flashShowing(const eng::Node* figure) {
  const eng::Node* flash = figure->getChildByName("hitFlash");
  return flash && flash->isVisible() && flash->getOpacity() > 0;
}

uint64_t signature(RunFixture& run) {
  eng::FrameSignature frame(run.rt.renderer);
  run.rt.director().drawFrame(frame);
  return frame.value();
}

// What a few frames showed.
struct Seen {
  bool worldShook = false, pushedBack = false, placeKept = true;
};

Seen watch(RunFixture& run, const game::Monster* monster, int frames) {
  Seen seen;
  const eng::Vec2 place = monster->getPosition();
  // Further than the one art pixel of a breath.
  const float artPixel = monster->getContentSize().height / 32 * monster->getScaleY();
  for (int i = 0; i < frames; ++i) {
    seen.worldShook |= !(run.scene->worldLayer->getDrawOffset() == eng::Vec2());
    seen.pushedBack |= monster->getDrawOffset().y > 1.5f * artPixel;
    seen.placeKept &= monster->getPosition() == place;
    run.rt.frames(1);
  }
  return seen;
}

}  // namespace

// A blow flashes the monster white and drives it back for a moment; a critical one also shakes
// the world, unless the player switched shaking off. Everything returns to where it was.
TEST(FightEffects, ABlowFlashesAndPushesTheMonsterACriticalShakesTheWorld) {
  struct Case {
    const char* name;
    long criticalRoll;
    int shakeSetting;  // -1: never set
    bool shakes;
  };
  const Case cases[] = {
      {"ordinary blow", 50, -1, false},
      {"critical blow", 0, -1, true},
      {"critical blow, shaking on", 1, 1, true},
      {"critical blow, shaking off", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::MemoryProgressStore::Values values;
    if (c.shakeSetting >= 0) values.emplace(storeKey(StoreKey::ScreenShake), c.shakeSetting);
    RunFixture run(values);
    // The landing's frame strikes the first blow; the monster's own comes a second later.
    game::Monster* monster = landOnMonster(run, kTough, {50, 20, c.criticalRoll});
    ASSERT_NE(monster, nullptr);
    ASSERT_LT(monster->health, kTough);
    Seen seen = watch(run, monster, 15);
    EXPECT_EQ(seen.worldShook, c.shakes);
    EXPECT_TRUE(seen.pushedBack);
    EXPECT_TRUE(seen.placeKept) << "the knockback is drawn, the monster keeps its place";
    ASSERT_NE(monster->getChildByName("hitFlash"), nullptr);
    EXPECT_FALSE(flashShowing(monster)) << "the flash is over by now";
    EXPECT_EQ(run.scene->worldLayer->getDrawOffset(), eng::Vec2());
  }
}

// The flash shows on the frame of the blow itself, on whoever is struck.
TEST(FightEffects, TheStruckFigureFlashesOnTheFrameOfTheBlow) {
  RunFixture run;
  game::Monster* monster = putMonster(run.scene->forwardIsland, 1, kTough);
  run.rt.random.push({50, 20, 50});
  run.tapIsland(run.scene->forwardIsland);
  bool monsterFlashedWithItsBlow = false;
  for (int i = 0; i < 40 && !monsterFlashedWithItsBlow; ++i) {
    const float before = monster->health;
    run.rt.frames(1);
    if (monster->health < before) monsterFlashedWithItsBlow = flashShowing(monster);
  }
  EXPECT_TRUE(monsterFlashedWithItsBlow);

  game::Hero* hero = run.scene->hero;
  bool heroFlashedWithItsBlow = false;
  for (int i = 0; i < 180 && !heroFlashedWithItsBlow; ++i) {
    const float before = hero->health;
    run.rt.frames(1);
    if (hero->health < before) heroFlashedWithItsBlow = flashShowing(hero) && hero->getDrawOffset().y < 0;
  }
  EXPECT_TRUE(heroFlashedWithItsBlow) << "struck by the monster: a flash and a push down the screen";
}

// A shake is drawn, not made: a tap while the world still trembles after a critical kill lands on
// the island where it stands, as it would on a still screen.
TEST(FightEffects, ATapWhileTheWorldShakesHopsAsOnAStillScreen) {
  RunFixture run;
  landOnMonster(run, 1, {50, 20, 0});
  ASSERT_TRUE(run.scene->hero->canMove) << "the critical first blow killed";
  run.rt.frames(1);
  ASSERT_NE(run.scene->worldLayer->getDrawOffset(), eng::Vec2()) << "still shaking";
  game::FloatingIsland* left = run.scene->leftIsland;
  ASSERT_NE(left, nullptr);
  run.tapIsland(left);
  EXPECT_FALSE(run.scene->hero->canMove);
  EXPECT_EQ(run.scene->moveDirection, 0);
}

// A kill bursts into pixels and its coins fly to the counter, as do the coins of a coin island;
// both end, and the pool they come from is hidden again.
TEST(FightEffects, KillsBurstAndRewardsFlyToTheCounterThenAllIsHidden) {
  for (bool byKill : {true, false}) {
    SCOPED_TRACE(byKill ? "a kill" : "a coin island");
    RunFixture run;
    if (byKill) {
      landOnMonster(run, 1, {50, 20, 50});
      EXPECT_EQ(run.scene->effects->particlesShown(), game::FightEffects::kBurstPixels);
    } else {
      makeIsland(run.scene->forwardIsland, game::kCoinObject);
      run.tapIsland(run.scene->forwardIsland);
      run.rt.advance(0.5);
      EXPECT_EQ(run.scene->effects->particlesShown(), 0);
    }
    ASSERT_GT(run.scene->runCoins, 0);
    EXPECT_GE(run.scene->effects->coinsShown(), 3);
    // The coins end at the counter's coin.
    game::MoneyLabel* counter = run.scene->moneyLabel;
    eng::Size icon = counter->coinIcon->getContentSize();
    eng::Vec2 purse = counter->coinIcon->convertToWorldSpace(eng::Vec2(icon.width / 2, icon.height / 2));
    float closest = 1e9f;
    for (int i = 0; i < 90; ++i) {
      run.rt.frames(1);
      for (eng::Node* layerChild : run.scene->runFrame->getChildren())
        for (eng::Node* node : layerChild->getChildren())
          if (node->isVisible() && dynamic_cast<eng::Sprite*>(node) && layerChild->getLocalZOrder() == 950)
            closest = std::min(closest, node->getParent()->convertToWorldSpace(node->getPosition()).distance(purse));
    }
    EXPECT_LT(closest, 0.05f * run.rt.screen().height);
    EXPECT_EQ(run.scene->effects->particlesShown(), 0);
    EXPECT_EQ(run.scene->effects->coinsShown(), 0);
    EXPECT_TRUE(run.scene->effects->settled());
    for (eng::Node* node : run.scene->effects->getChildren()) EXPECT_FALSE(node->isVisible());
  }
}

// The figures breathe while the run goes on; under the pause panel and once the run is over the
// screen stands still: nothing of this is drawn differently from one frame to the next.
TEST(FightEffects, FiguresBreatheInTheRunAndStandStillWhenPausedOrOver) {
  for (bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "paused mid-fight" : "run over");
    RunFixture run;
    game::Monster* monster = landOnMonster(run, kTough, {50, 20, 50});
    std::set<float> heroPoses, monsterPoses;
    for (int i = 0; i < 90; ++i) {
      run.rt.frames(1);
      heroPoses.insert(run.scene->hero->getDrawOffset().y);
      monsterPoses.insert(monster->getDrawOffset().y);
    }
    EXPECT_GE(heroPoses.size(), 2u);
    EXPECT_GE(monsterPoses.size(), 2u);

    if (pause) {
      run.rt.tapNode(run.scene->pauseButton);
      ASSERT_TRUE(run.scene->paused);
    } else {
      run.scene->hero->health = 0;
      run.scene->hero->adjustValues();
    }
    run.rt.advance(2.5);  // the panel is up, the death's shake is over
    if (!pause) {
      EXPECT_EQ(run.scene->hero->getDrawOffset(), eng::Vec2());
      EXPECT_TRUE(run.scene->effects->settled());
    }
    const uint64_t still = signature(run);
    for (int i = 0; i < 60; ++i) {
      run.rt.frames(1);
      ASSERT_EQ(signature(run), still) << "frame " << i;
    }
  }
}

// Where no frame is ever drawn (the simulator) the effects skip their pictures' arithmetic, and each
// of them still ends on the same frame, so the game over that waits for them comes as it would.
TEST(FightEffects, UndrawnFramesEndEveryEffectOnTheSameFrame) {
  struct Frame {
    int particles, coins;
    bool settled, over;
    bool operator==(const Frame&) const = default;
  };
  std::vector<Frame> frames[2];
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn ? "drawn" : "not drawn");
    RunFixture run;
    run.rt.director().setFramesDrawn(drawn);
    landOnMonster(run, 1, {50, 20, 50});  // a kill: a blow, a burst and flying coins
    bool moved = false;
    for (int i = 0; i < 150; ++i) {
      if (i == 10) {
        run.scene->hero->health = 0;  // the death's shake, which the game over waits for
        run.scene->hero->adjustValues();
      }
      run.rt.frames(1);
      const game::FightEffects& effects = *run.scene->effects;
      frames[drawn].push_back({effects.particlesShown(), effects.coinsShown(), effects.settled(), run.scene->gameOver});
      moved |= !(run.scene->worldLayer->getDrawOffset() == eng::Vec2()) ||
               !(run.scene->hero->getDrawOffset() == eng::Vec2());
    }
    EXPECT_EQ(moved, drawn);
    EXPECT_TRUE(frames[drawn].back().settled && frames[drawn].back().over);
  }
  EXPECT_TRUE(frames[0] == frames[1]);
}

TEST(FightEffects, TheHerosDeathShakesTheWorldUnlessShakingIsOff) {
  for (int setting : {1, 0}) {
    SCOPED_TRACE(setting);
    RunFixture run({{storeKey(StoreKey::ScreenShake), setting}});
    run.scene->hero->health = 0;
    run.scene->hero->adjustValues();
    bool shook = false;
    for (int i = 0; i < 20; ++i) {
      run.rt.frames(1);
      shook |= !(run.scene->worldLayer->getDrawOffset() == eng::Vec2());
    }
    EXPECT_EQ(shook, setting == 1);
  }
}

// The first run's hint: shown when no run has been counted yet, kept through the step clock's own
// hops, gone after the player's first hop.
TEST(RunHint, ShownOnTheFirstRunUntilThePlayersFirstHop) {
  struct Case {
    const char* name;
    eng::MemoryProgressStore::Values values;
    bool shown;
  };
  const Case cases[] = {
      {"a new save", {}, true},
      {"runs with the Knight", {{storeKey(StoreKey::PlayedWithKnight), 1}}, false},
      {"a run with the Warrior", {{storeKey(StoreKey::PlayedWithWarrior), 1}}, false},
      {"coins but no run counted", {{storeKey(StoreKey::Money), 50}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture run(c.values);
    ASSERT_EQ(run.scene->hint != nullptr, c.shown);
    if (!c.shown) continue;
    ASSERT_NE(run.scene->hint->label, nullptr);
    EXPECT_EQ(run.scene->hint->label->getString(), game::RunHint::kText);
    eng::Rect box = run.scene->hint->label->getBoundingBox();
    EXPECT_GE(box.minX(), 0);
    EXPECT_LE(box.maxX(), run.scene->runFrame->getContentSize().width);

    makeIsland(run.scene->forwardIsland, game::kNothing);
    const game::FloatingIsland* start = run.scene->currentIsland;
    run.rt.advance(2.6);  // the step clock hops forward by itself
    ASSERT_NE(run.scene->currentIsland, start);
    EXPECT_NE(run.scene->hint, nullptr) << "the player has not hopped yet";
    ASSERT_TRUE(run.scene->hero->canMove);
    game::RunHint* hint = run.scene->hint;
    eng::RefPtr<game::RunHint> held(hint);
    run.tapIsland(run.scene->forwardIsland);
    EXPECT_EQ(run.scene->hint, nullptr);
    run.rt.advance(game::RunHint::kFadeSeconds + 0.1);
    EXPECT_EQ(held->getParent(), nullptr) << "faded and gone";
  }
}
