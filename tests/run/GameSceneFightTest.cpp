#include <gtest/gtest.h>

#include <cmath>

#include "engine/Label.h"
#include "run/RunFixture.h"

using game::StoreKey;
using game::storeKey;

namespace {

constexpr float kTough = 100000;  // a monster that outlives the test

// Hops forward onto a monster and waits for the landing, where the hero strikes at once. The first
// draws are the monster's first delay, then the hero's damage factor and critical roll.
game::Monster* landOnMonster(RunFixture& run, int level, float health, std::initializer_list<long> draws = {}) {
  game::Monster* monster = putMonster(run.scene->forwardIsland, level, health);
  run.rt.random.push(draws);
  run.tapIsland(run.scene->forwardIsland);
  run.rt.advance(0.5);
  return monster;
}

// Frames until the monster strikes (its pending blow has fired) or the time runs out.
void untilMonsterBlow(RunFixture& run, double seconds = 2.0) {
  int blows = run.timesPlayed("Attack.wav");
  for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
    run.rt.frames(1);
    if (run.timesPlayed("Attack.wav") > blows) return;
  }
}

}  // namespace

TEST(GameSceneFight, TheFirstBlowDealsDamageTimesTheFactorTwiceAndCriticalsFollowTheChance) {
  struct Case {
    int heroType, predator;
    float health;
    long a, s;
    float expected;
  };
  const Case cases[] = {
      {1, 0, 100, 0, 50, 6.4f},     {1, 0, 100, 39, 50, 14.161f},  // the range of an ordinary blow
      {1, 0, 100, 20, 1, 20.0f},    {1, 0, 100, 20, 2, 10.0f},     // 2 % critical
      {1, 100, 100, 20, 21, 20.0f}, {1, 100, 100, 20, 22, 10.0f},  // 22 % with the predator upgrade
      // The roll reads hundredths of a percent from the draw's next two digits: 2.2 % and 5.0 %.
      {1, 1, 100, 20, 1902, 20.0f}, {1, 1, 100, 20, 2002, 10.0f},
      {1, 15, 100, 20, 9904, 20.0f}, {1, 15, 100, 20, 5, 10.0f},
      {3, 0, 30, 20, 50, 10.0f},    {3, 0, 25, 20, 50, 12.5f},     // the Warrior's quarter-health frenzy
      {3, 0, 20, 20, 50, 15.625f},                                 // and below the threshold both
  };
  for (const Case& c : cases) {
    RunFixture run({{game::upgradeKey(0, 5), c.predator}}, c.heroType);
    run.scene->hero->health = c.health;
    game::Monster* monster = landOnMonster(run, 1, kTough, {50, c.a, c.s});
    ASSERT_NE(monster, nullptr);
    EXPECT_NEAR(kTough - monster->health, c.expected, 0.02f)
        << "hero " << c.heroType << " health " << c.health << " a " << c.a << " s " << c.s;
    EXPECT_EQ(run.scene->monstersMet, 2);
    EXPECT_FALSE(run.scene->hero->canMove);
  }
}

// Every level of the predator upgrade does what its text says: over many seeded blows the rate of
// critical blows is the chance shown, within four standard errors (a roll rounded to whole percents
// would make 2.2 % a 3 % and 4.0 % a 5 %).
TEST(GameSceneFight, CriticalRateOverManyBlowsIsTheShownChance) {
  constexpr int kBlows = 20000;
  constexpr float kHealth = 1e6f;  // reset before every blow, fine enough to read each blow
  for (int predator : {0, 1, 2, 5, 10, 50, 100}) {
    RunFixture run({{game::upgradeKey(0, 5), predator}}, 1, true, 7);
    game::Hero& hero = *run.scene->hero;
    hero.maxHealth = hero.health = 1e9f;
    hero.attackDelay = 0.001f;       // a blow every frame
    hero.criticalMultiplier = 100;  // a critical blow cannot be mistaken for an ordinary one
    game::Monster* monster = landOnMonster(run, 1, kHealth);
    ASSERT_NE(monster, nullptr);
    monster->damage = 0;
    int blows = 0, criticals = 0;
    for (int frame = 0; blows < kBlows && frame < 4 * kBlows; ++frame) {
      monster->health = kHealth;
      run.rt.frames(1);
      float dealt = kHealth - monster->health;
      if (dealt <= 0) continue;
      ++blows;
      criticals += dealt > 500 ? 1 : 0;
    }
    ASSERT_EQ(blows, kBlows);
    const double shown = 2.0 + 0.2 * predator;  // the upgrade's own text, in percent
    const double p = shown / 100;
    const double standardError = 100 * std::sqrt(p * (1 - p) / blows);
    EXPECT_NEAR(100.0 * criticals / blows, shown, 4 * standardError) << "predator level " << predator;
  }
}

// The first exchange with the monster's first blow and the hero's second due in the same frame
// (both sides drew the same delay): the hero's blow falls first, so when it kills, the monster's
// blow is cancelled and the hero is never hit; when it does not, both land in that one frame.
TEST(GameSceneFight, OnATieInTheFirstExchangeTheHeroStrikesFirst) {
  struct Case {
    float monsterHealth;
    bool killedBySecondBlow;
  };
  for (Case c : {Case{15, true}, Case{kTough, false}}) {
    RunFixture run({}, 1);
    game::Hero& hero = *run.scene->hero;
    hero.attackDelay = 1;
    game::Monster* monster = putMonster(run.scene->forwardIsland, 1, c.monsterHealth);
    ASSERT_NE(monster, nullptr);
    monster->attackDelay = 1;
    monster->damage = 10;
    // Monster's delay (1.0 s); the hero's blow: factor 1, no critical, the text's drift, its next
    // delay (1.0 s); the second blow: factor 1, no critical.
    run.rt.random.push({50, 20, 50, 0, 50, 20, 50});
    run.tapIsland(run.scene->forwardIsland);
    run.rt.advance(0.5);
    ASSERT_FLOAT_EQ(c.monsterHealth - monster->health, 10) << "the first blow at the landing";

    // Frames until something happens: the hero's second blow and, in that frame, the monster's.
    int frames = 0;
    while (monster->health == c.monsterHealth - 10 && hero.health == 100 && frames < 120) {
      run.rt.frames(1);
      ++frames;
    }
    ASSERT_LT(frames, 120) << "neither side struck again";
    const std::string label = "monster health " + std::to_string(c.monsterHealth);
    if (c.killedBySecondBlow) {
      EXPECT_TRUE(monster->isDead) << label;
      EXPECT_EQ(run.scene->monstersKilled, 1) << label;
      EXPECT_FLOAT_EQ(hero.health, 100) << label;
      EXPECT_EQ(run.scene->getActionByTag(game::GameScene::kMonsterBlowTag), nullptr) << label;
      EXPECT_EQ(run.scene->getActionByTag(game::GameScene::kHeroBlowTag), nullptr) << label;
    } else {
      EXPECT_FLOAT_EQ(c.monsterHealth - monster->health, 20) << label;
      EXPECT_LT(hero.health, 100) << label << ": the monster's blow falls in the same frame";
    }
  }
}

TEST(GameSceneFight, TheKnightsDeflectHurtsTheMonsterWithItsOwnBlow) {
  RunFixture run({}, 1);
  run.scene->hero->attackDelay = 100;  // no second blow of the hero meanwhile
  game::Monster* monster = landOnMonster(run, 1, kTough);
  monster->damage = 10;
  run.scene->hero->deflectPending = true;
  float before = monster->health;
  untilMonsterBlow(run);
  EXPECT_FLOAT_EQ(before - monster->health, 10);
  EXPECT_FLOAT_EQ(run.scene->hero->health, 100);
  EXPECT_TRUE(run.played("Shield.wav"));
  EXPECT_FALSE(run.scene->hero->deflectPending);
  EXPECT_TRUE(run.scene->skillButton(3)->cooldownRunning);

  // The next blow lands on the hero again.
  untilMonsterBlow(run);
  EXPECT_LT(run.scene->hero->health, 100);
}

TEST(GameSceneFight, PoisonOnTheCurseDayAndFromSpiders) {
  struct Case {
    int curse, monsterKind;
    bool canBePoisoned, poisoned;
  };
  for (Case c : {Case{10, 1, true, true}, Case{0, 3, true, true}, Case{0, 1, true, false}, Case{10, 3, false, false}}) {
    RunFixture run({{storeKey(StoreKey::CurseID), c.curse}}, 3);
    run.scene->hero->attackDelay = 100;
    run.scene->hero->canBePoisoned = c.canBePoisoned;
    game::Monster* monster = landOnMonster(run, 1, kTough);
    monster->monsterKind = c.monsterKind;
    untilMonsterBlow(run);
    std::string label = "curse " + std::to_string(c.curse) + " kind " + std::to_string(c.monsterKind);
    // 20, or 19 when the hero's own tick came in the same frame.
    if (c.poisoned) {
      EXPECT_GE(run.scene->hero->poisonTicks, 19) << label;
    } else {
      EXPECT_EQ(run.scene->hero->poisonTicks, 0) << label;
    }
    EXPECT_EQ(run.timesPlayed("SpiderPoison.wav"), c.poisoned ? 1 : 0) << label;
    if (!c.poisoned) continue;
    EXPECT_EQ(run.scene->hero->getColor(), (eng::Color3B{0, 255, 0}));
    // Struck again and again while still poisoned: the poison starts over each time, silently (the
    // hero's own tick takes one off in between).
    for (int blow = 0; blow < 3; ++blow) untilMonsterBlow(run);
    EXPECT_GE(run.scene->hero->poisonTicks, 19) << label;
    EXPECT_EQ(run.timesPlayed("SpiderPoison.wav"), 1) << label;
  }
}

TEST(GameSceneFight, KillRewardsByTheHerosBlow) {
  struct Case {
    int level, bounty, curse, doubleGems;
    long b;
    int coins, gems;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0, 11, 0},  {1, 0, 0, 0, 20, 12, 0},   {1, 1, 0, 0, 0, 16, 0},  {1, 0, 15, 0, 0, 13, 0},
      {100, 0, 0, 0, 0, 21, 1}, {100, 0, 0, 1, 0, 21, 2},
  };
  for (const Case& c : cases) {
    RunFixture run({{game::upgradeKey(4, 4), c.bounty}, {storeKey(StoreKey::CurseID), c.curse},
                    {game::upgradeKey(4, 10), c.doubleGems}, {storeKey(StoreKey::Gem), 3}});
    run.scene->level = c.level;
    // The first blow kills; then the coin base is drawn (after the damage text's drift in the real
    // monster, so the base is forced through the remaining draws of that blow as well).
    game::Monster* monster = putMonster(run.scene->forwardIsland, c.level, 1);
    ASSERT_NE(monster, nullptr);
    int kind = monster->monsterKind;
    run.tapIsland(run.scene->forwardIsland);
    run.rt.advance(0.45);
    run.rt.random.push({50, 20, 50, c.b, c.b});
    run.rt.advance(0.1);
    std::string label = "level " + std::to_string(c.level) + " bounty " + std::to_string(c.bounty) + " curse " +
                        std::to_string(c.curse);
    EXPECT_EQ(run.scene->monstersKilled, 1) << label;
    EXPECT_TRUE(run.scene->hero->canMove) << label;
    EXPECT_EQ(run.scene->runCoins, c.coins) << label;
    EXPECT_EQ(run.scene->runGems, c.gems) << label;
    EXPECT_EQ(run.stored(StoreKey::Gem), 3 + c.gems) << label;
    EXPECT_EQ(run.played("Gem.wav"), c.gems > 0) << label;
    EXPECT_EQ(run.scene->level, c.level + 1) << label;
    EXPECT_EQ(kind == 9 ? run.scene->bossKilled : 1, 1) << label;
    // The monster's first blow was pending; the kill cancelled it with the hero's.
    EXPECT_EQ(run.scene->getActionByTag(game::GameScene::kMonsterBlowTag), nullptr) << label;
    EXPECT_EQ(run.scene->getActionByTag(game::GameScene::kHeroBlowTag), nullptr) << label;
  }
}

TEST(GameSceneFight, ADeflectKillPaysNoGemAndIgnoresTheBounty) {
  RunFixture run({{game::upgradeKey(4, 10), 1}, {game::upgradeKey(4, 4), 1}}, 1);
  run.scene->level = 100;
  run.scene->hero->attackDelay = 100;
  game::Monster* boss = landOnMonster(run, 100, kTough);
  ASSERT_EQ(boss->monsterKind, 9);
  boss->health = 5;
  boss->damage = 10;
  boss->attackDelay = 7;  // its first blow is already on its way with the delay drawn at the landing
  run.scene->hero->deflectPending = true;
  run.rt.random.push({});
  untilMonsterBlow(run);
  EXPECT_TRUE(boss->isDead);
  // Like any blow that leaves the hero alive, the deflected one draws the monster's next delay and
  // schedules its next blow (which finds the fight over); the next hop waits for that delay.
  EXPECT_GE(run.scene->monsterAttackDelay, 7 * 0.9f);
  EXPECT_LE(run.scene->monsterAttackDelay, 7 * 1.098f);
  EXPECT_NE(run.scene->getActionByTag(game::GameScene::kMonsterBlowTag), nullptr);
  EXPECT_EQ(run.scene->monstersKilled, 1);
  EXPECT_EQ(run.scene->bossKilled, 1);
  EXPECT_EQ(run.scene->runGems, 0);
  EXPECT_GE(run.scene->runCoins, 21);
  EXPECT_LE(run.scene->runCoins, 22);
  EXPECT_TRUE(run.scene->hero->canMove);
  EXPECT_EQ(run.scene->level, 101);
}

// A kill heals on the day of curse 17 and restores mana on the day of 19, whichever way the monster
// died; on other days it does neither.
TEST(GameSceneFight, KillsHealOrRestoreManaOnTheirDaysWhicheverWayTheMonsterDies) {
  struct Case {
    int curse;
    float health, mana;
  };
  for (Case c : {Case{17, 55, 50}, Case{19, 50, 55}, Case{0, 50, 50}, Case{1, 50, 50}}) {
    for (bool deflect : {false, true}) {
      RunFixture run({{storeKey(StoreKey::CurseID), c.curse}}, 1);
      run.scene->hero->health = 50;
      run.scene->hero->mana = 50;
      run.scene->hero->attackDelay = 100;
      game::Monster* monster = putMonster(run.scene->forwardIsland, 1, deflect ? kTough : 1);
      run.tapIsland(run.scene->forwardIsland);
      run.rt.advance(0.5);
      if (deflect) {
        monster->health = 5;
        monster->damage = 10;
        run.scene->hero->deflectPending = true;
        untilMonsterBlow(run);
      }
      const std::string label = "curse " + std::to_string(c.curse) + " deflect " + std::to_string(deflect);
      EXPECT_EQ(run.scene->monstersKilled, 1) << label;
      EXPECT_FLOAT_EQ(run.scene->hero->health, c.health) << label;
      EXPECT_FLOAT_EQ(run.scene->hero->mana, c.mana) << label;
    }
  }
}

TEST(GameSceneFight, NoBlowLandsWhilePausedAndTheFightGoesOnAfterwards) {
  RunFixture run({}, 1);
  game::Monster* monster = landOnMonster(run, 1, kTough);
  run.rt.tapNode(run.scene->pauseButton);
  ASSERT_TRUE(run.scene->paused);
  float monsterHealth = monster->health, heroHealth = run.scene->hero->health;
  int sounds = run.timesPlayed("Attack.wav");
  run.rt.advance(5.0);
  EXPECT_FLOAT_EQ(monster->health, monsterHealth);
  EXPECT_FLOAT_EQ(run.scene->hero->health, heroHealth);
  EXPECT_EQ(run.timesPlayed("Attack.wav"), sounds);
  EXPECT_NE(run.scene->getActionByTag(game::GameScene::kHeroBlowTag), nullptr) << "the timers keep running";

  run.rt.tapNode(run.scene->pauseTable->resumeButton);
  run.rt.advance(3.0);
  EXPECT_LT(monster->health, monsterHealth);
  EXPECT_LT(run.scene->hero->health, heroHealth);
}

TEST(GameSceneFight, AHostileSaveMakesABlowOfAboutFiveTimesTenToTheTenShownAsTheLargestNumber) {
  // Damage and critical damage at the top: 1000010 x 50002 on a critical blow.
  RunFixture run({{game::upgradeKey(0, 2), 2147483647}, {game::upgradeKey(0, 3), 2147483647}});
  game::Monster* monster = landOnMonster(run, 1, kTough, {50, 39, 0});
  ASSERT_NE(monster, nullptr);
  EXPECT_TRUE(monster->isDead);
  std::vector<std::string> texts;
  for (eng::Node* child : monster->getChildren())
    if (auto* label = dynamic_cast<eng::Label*>(child)) texts.push_back(label->getString());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "2147483647"), texts.end());
}
