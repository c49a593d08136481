/*
 * Checks what the hero gains or suffers on landing, for coins, chests, gems, potions and traps,
 * and what stays unpaid when the island was already collected or the hero died in the air. A test
 * prepares the island ahead, queues the random draws the code will take, taps and waits for the
 * landing. Draws are used in the order they were queued, so they must be pushed just before the
 * step that takes them. Upgrades and curses enter through the stored values given to the fixture
 * when the run is created.
 */
#include <gtest/gtest.h>

#include "game/run/Potion.h"
#include "game/run/Trap.h"
#include "run/RunFixture.h"

using game::StoreKey;
using game::storeKey;

namespace {

// Hops forward onto the island ahead, whose draws (the coin base first) are forced, and waits for
// the landing.
void land(RunFixture& run, std::initializer_list<long> draws = {}) {
  // Queued before the tap, so that the first draw taken by the hop or the landing is already a
  // forced one.
  run.rt.random.push(draws);
  run.tapIsland(run.scene->forwardIsland);
  run.rt.advance(0.55);
}

// The coin base draws b = (r + 180) / 100: r 0 gives 1, r 20 gives 2.
constexpr long kB1 = 0;
// Whole division drops the remainder: 180 / 100 is 1 and 200 / 100 is 2, and r = 20 is the
// smallest draw that gives 2.
constexpr long kB2 = 20;

}  // namespace

TEST(GameSceneLanding, CoinsAndChestsPayTheBaseTimesTheGoldMultiplier) {
  struct Case {
    int kind, level, goldUpgrade, curse;
    long b;
    int expected;
  };
  // The amounts fit 10 + b + level / 10, so level 250 with b = 1 gives 36. Ten gold upgrades
  // multiply by 1.5 and drop the fraction: 11 becomes 16 and 12 becomes 18. A chest pays double,
  // 22, and curse 12 doubles it again to 44, while the last row shows that this curse leaves coins
  // at 11.
  const Case cases[] = {
      {game::kCoinObject, 0, 0, 0, kB1, 11},    {game::kCoinObject, 0, 0, 0, kB2, 12},
      {game::kCoinObject, 250, 0, 0, kB1, 36},  {game::kCoinObject, 250, 0, 0, kB2, 37},
      {game::kCoinObject, 0, 10, 0, kB1, 16},   {game::kCoinObject, 0, 10, 0, kB2, 18},
      {game::kChestObject, 0, 0, 0, kB1, 22},   {game::kChestObject, 0, 0, 0, kB2, 24},
      {game::kChestObject, 0, 0, 12, kB1, 44},  {game::kChestObject, 0, 0, 12, kB2, 48},
      {game::kCoinObject, 0, 0, 12, kB1, 11},
  };
  for (const Case& c : cases) {
    RunFixture run({{game::upgradeKey(0, 8), c.goldUpgrade}, {storeKey(StoreKey::CurseID), c.curse}});
    run.scene->level = c.level;
    makeIsland(run.scene->forwardIsland, c.kind);
    land(run, {c.b});
    EXPECT_EQ(run.scene->runCoins, c.expected)
        << "kind " << c.kind << " level " << c.level << " upgrade " << c.goldUpgrade << " curse " << c.curse;
    // The counter on screen must agree with the run's total by the time the landing is over.
    EXPECT_EQ(run.scene->moneyLabel->amountLabel->getString(), std::to_string(c.expected));
  }
}

TEST(GameSceneLanding, ChestsLetTheHeroMoveAQuarterSecondLaterAndCountEvenWhenEmptied) {
  for (bool collected : {false, true}) {
    RunFixture run;
    makeIsland(run.scene->forwardIsland, game::kChestObject);
    run.scene->forwardIsland->collected = collected;
    run.rt.random.push({kB1});
    run.tapIsland(run.scene->forwardIsland);
    // The landing is over at this point, since the level has risen, but the chest still holds the
    // hero in place.
    run.rt.advance(0.5);
    EXPECT_EQ(run.scene->level, 1) << "the next row comes at once";
    EXPECT_FALSE(run.scene->hero->canMove);
    run.tapIsland(run.scene->forwardIsland);
    EXPECT_EQ(run.scene->level, 1) << "no hop while the chest opens";
    // The total is now 0.70 s, still blocked; the next 0.05 s reaches 0.75 s, when the hero is
    // released.
    run.rt.advance(0.2);
    EXPECT_FALSE(run.scene->hero->canMove);
    run.rt.advance(0.05);
    EXPECT_TRUE(run.scene->hero->canMove);
    // An emptied chest pays nothing, yet it causes the same wait and still counts as opened.
    EXPECT_EQ(run.scene->runCoins, collected ? 0 : 22);
    EXPECT_EQ(run.scene->chestsOpened, 1);
  }
}

TEST(GameSceneLanding, GemsCountOnceOrTwiceAndAreBankedAtOnce) {
  for (int doubleGems : {0, 1}) {
    RunFixture run({{storeKey(StoreKey::Gem), 5}, {game::upgradeKey(4, 10), doubleGems}});
    makeIsland(run.scene->forwardIsland, game::kGemObject);
    land(run);
    EXPECT_EQ(run.scene->runGems, doubleGems ? 2 : 1);
    // The run is still going, so the store must have been written at the pickup: 5 becomes 6, or 7
    // with the doubling upgrade.
    EXPECT_EQ(run.stored(StoreKey::Gem), doubleGems ? 7 : 6);
  }
}

TEST(GameSceneLanding, PotionVariantsUpgradesAndCurses) {
  struct Case {
    long roll;
    int essence, mastery, curse;
    float health, mana;
    const char* image;
  };
  // The rolls sit on both edges of each band: 0 to 31 health, 32 to 63 mana, 64 to 95 mixed, 96 to
  // 99 full. Essence 100 doubles a share, 0.1 to 0.2, and mastery 1 multiplies it by 1.5. Curse 13
  // doubles health and halves mana, curse 14 does the reverse, and a share of 0 stays 0.
  const Case cases[] = {
      {0, 0, 0, 0, 0.1f, 0, "PotionHealth.png"},      {31, 0, 0, 0, 0.1f, 0, "PotionHealth.png"},
      {32, 0, 0, 0, 0, 0.1f, "PotionMana.png"},       {63, 0, 0, 0, 0, 0.1f, "PotionMana.png"},
      {64, 0, 0, 0, 0.1f, 0.1f, "PotionMixed.png"},   {95, 0, 0, 0, 0.1f, 0.1f, "PotionMixed.png"},
      {96, 0, 0, 0, 0.5f, 0.5f, "PotionFull.png"},    {99, 0, 0, 0, 0.5f, 0.5f, "PotionFull.png"},
      {0, 100, 0, 0, 0.2f, 0, "PotionHealth.png"},    {96, 100, 0, 0, 1.0f, 1.0f, "PotionFull.png"},
      {64, 0, 1, 0, 0.15f, 0.15f, "PotionMixed.png"}, {64, 0, 0, 13, 0.2f, 0.05f, "PotionMixed.png"},
      {64, 0, 0, 14, 0.05f, 0.2f, "PotionMixed.png"}, {0, 0, 0, 13, 0.2f, 0, "PotionHealth.png"},
      {32, 0, 0, 13, 0, 0.05f, "PotionMana.png"},
  };
  for (const Case& c : cases) {
    RunFixture run({{game::upgradeKey(0, 9), c.essence}, {game::upgradeKey(4, 7), c.mastery},
                    {storeKey(StoreKey::CurseID), c.curse}});
    // The potion takes its roll while it is created, so the draw has to be waiting before that
    // call.
    run.rt.random.push({c.roll});
    game::Potion* potion = game::Potion::create(run.scene->forwardIsland);
    ASSERT_NE(potion, nullptr);
    EXPECT_NEAR(potion->healthFraction, c.health, 1e-6) << "roll " << c.roll << " curse " << c.curse;
    EXPECT_NEAR(potion->manaFraction, c.mana, 1e-6) << "roll " << c.roll << " curse " << c.curse;
    game::Potion probe;
    // Picking the image name takes a roll of its own, so the same value is queued a second time.
    run.rt.random.push({c.roll});
    EXPECT_EQ(probe.getPotionImageName(), c.image);
  }
}

TEST(GameSceneLanding, APotionIslandHealsAndCountsEvenWhenEmptied) {
  for (bool collected : {false, true}) {
    RunFixture run({}, 3);
    // Kept in a local because the scene's forward pointer moves to a new island after the hop.
    game::FloatingIsland* ahead = run.scene->forwardIsland;
    makeIsland(ahead, game::kPotionObject);
    // Roll 96 gives the full potion, worth half of each maximum. With maxima of 100, health goes
    // from 20 to 70 and mana from 10 to 60.
    run.rt.random.push({96});
    ahead->potion = game::Potion::create(ahead);
    ahead->addChild(ahead->potion, 75);
    ahead->collected = collected;
    run.scene->hero->health = 20;
    run.scene->hero->mana = 10;
    land(run);
    EXPECT_FLOAT_EQ(run.scene->hero->health, collected ? 20 : 70);
    EXPECT_FLOAT_EQ(run.scene->hero->mana, collected ? 10 : 60);
    EXPECT_EQ(run.scene->potionsDrinked, 1);
    EXPECT_EQ(run.played("PotionDrink.wav"), !collected);
  }
}

TEST(GameSceneLanding, TrapsHurtBurnOrPoisonUnlessTheHeroIsImmune) {
  struct Case {
    int trapKind, immunity, curse;
    float minLoss, maxLoss;
    bool onTrap, poisoned;
  };
  // A Warrior takes the trap's damage times 0.80 to 1.19.
  const Case cases[] = {
      {game::Trap::kSpike, 0, 0, 8.0f, 11.9f, false, false}, {game::Trap::kSpike, 0, 16, 4.0f, 5.95f, false, false},
      {game::Trap::kLava, 0, 0, 0, 0, true, false},          {game::Trap::kPoison, 0, 0, 0, 0, false, true},
      {game::Trap::kSpike, 1, 0, 0, 0, false, false},        {game::Trap::kLava, 1, 0, 0, 0, false, false},
      {game::Trap::kPoison, 1, 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    RunFixture run({{game::upgradeKey(4, 9), c.immunity}, {storeKey(StoreKey::CurseID), c.curse}}, 3);
    game::FloatingIsland* ahead = run.scene->forwardIsland;
    makeIsland(ahead, game::kTrapObject);
    // The draw is the trap kind itself; the assertion below makes sure the intended trap was built
    // before its effects are judged.
    run.rt.random.push({c.trapKind});
    ahead->trap = game::Trap::create(ahead);
    ASSERT_NE(ahead->trap, nullptr);
    ASSERT_EQ(ahead->trap->trapKind, c.trapKind);
    ahead->addChild(ahead->trap, 100);
    float before = run.scene->hero->health;
    land(run);
    float loss = before - run.scene->hero->health;
    std::string label = "trap " + std::to_string(c.trapKind) + " immunity " + std::to_string(c.immunity);
    // The spike's base damage is 10, which gives 8 to 11.9, and curse 16 halves that to 4 to 5.95.
    // The damage roll is left random, so a range is checked, with a little slack for rounding.
    EXPECT_GE(loss, c.minLoss - 1e-4f) << label;
    EXPECT_LE(loss, c.maxLoss + 1e-4f) << label;
    EXPECT_EQ(run.scene->hero->isOnTrap, c.onTrap) << label;
    EXPECT_EQ(run.scene->hero->poisonTicks, c.poisoned ? 20 : 0) << label;
    EXPECT_EQ(run.played("Poison.wav"), c.poisoned) << label;
    EXPECT_EQ(run.played("SpikeTrap.wav"), c.trapKind == game::Trap::kSpike) << label << ": the spikes spring anyway";
    // Unlike a chest, a trap does not hold the hero back after the landing.
    EXPECT_TRUE(run.scene->hero->canMove) << label;
  }
}

TEST(GameSceneLanding, ASecondPoisonTrapResetsThePoisonWithoutSoundOrTint) {
  RunFixture run({}, 3);
  game::FloatingIsland* ahead = run.scene->forwardIsland;
  makeIsland(ahead, game::kTrapObject);
  run.rt.random.push({game::Trap::kPoison});
  ahead->trap = game::Trap::create(ahead);
  ahead->addChild(ahead->trap, 100);
  // A count above zero marks the hero as already poisoned, which is what suppresses the sound and
  // the tint; the count itself goes back to 20 and is not added up to 25.
  run.scene->hero->poisonTicks = 5;
  // White is set by hand so that a tint applied at the landing would show in the last check.
  run.scene->hero->setColor(eng::Color3B{255, 255, 255});
  land(run);
  EXPECT_EQ(run.scene->hero->poisonTicks, 20);
  EXPECT_FALSE(run.played("Poison.wav"));
  EXPECT_EQ(run.scene->hero->getColor(), (eng::Color3B{255, 255, 255}));
}

TEST(GameSceneLanding, ACollectedIslandPlaysNoSoundAgain) {
  RunFixture run;
  makeIsland(run.scene->forwardIsland, game::kCoinObject);
  run.scene->forwardIsland->collected = true;
  land(run);
  EXPECT_EQ(run.scene->runCoins, 0);
  EXPECT_FALSE(run.played("CoinSoundEffect.wav"));
  // Collecting affects only the reward; the hop still moves the run on by one level.
  EXPECT_EQ(run.scene->level, 1);
}

TEST(GameSceneLanding, AHeroWhoDiesInTheAirLandsOnAFinishedRun) {
  for (int kind : {game::kCoinObject, game::kChestObject, game::kGemObject, game::kPotionObject}) {
    RunFixture run({{storeKey(StoreKey::Gem), 5}});
    makeIsland(run.scene->forwardIsland, kind);
    run.rt.random.push({kB1});
    run.tapIsland(run.scene->forwardIsland);
    run.rt.advance(0.1);
    // The hop began 0.1 s ago and is not over, so death comes before any reward; 1000 is far more
    // than the hero's health.
    run.scene->hero->dealDamage(1000, true);  // a poison tick mid-hop
    run.rt.advance(0.6);
    ASSERT_TRUE(run.scene->gameOver) << "kind " << kind;
    // The record is stored when the run ends. If the landing still raised the level, the two
    // values would differ.
    EXPECT_EQ(run.scene->level, run.stored(StoreKey::Highscore)) << "kind " << kind;
    EXPECT_EQ(run.scene->level, 0) << "kind " << kind;
    EXPECT_EQ(run.scene->runCoins, 0) << "kind " << kind;
    EXPECT_EQ(run.stored(StoreKey::Money), 0) << "kind " << kind;
    // Starting from 5 gems makes a late pickup visible as 6.
    EXPECT_EQ(run.stored(StoreKey::Gem), 5) << "kind " << kind;
    EXPECT_EQ(run.scene->chestsOpened + run.scene->potionsDrinked, 0) << "kind " << kind;
  }
}
