/*
 * Checks how a hero's stats follow from stored upgrades and the curse, how its health and mana
 * pools change, and how its animations move it. Most tests build a HeroStage, write upgrades and a
 * curse into its store, and only then create the hero, because the stats are expected to be ready
 * straight after creation. Random draws are queued before the code that uses them, so factors and
 * drifts are exact. Time moves only by stepping the runtime, where 60 frames make one second. The
 * larger tables feed parameterised tests; the rest set the hero's public fields directly to reach
 * a boundary.
 */
#include "game/combatants/Hero.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/GameRuntime.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "game/shell/StoreKeys.h"

using game::Hero;

namespace {

// One bought upgrade. The tab and item pick the store key and the level is the value saved under
// it, so {0, 1, 3} stores level 3 for item 1 of tab 0.
struct Upgrade {
  int tab;
  int item;
  int level;
};

// A running scene with a screen-sized layer, as the run has, and the hero standing on it.
struct HeroStage {
  // Each stage has its own runtime, and with it its own store, log and random queue, so upgrades
  // or queued draws from one test do not reach the next.
  GameRuntime rt;
  eng::Scene* scene = nullptr;
  eng::ColorLayer* layer = nullptr;

  // The layer is attached before the scene starts running, so a hero added later joins a tree that
  // is already live and its ticks and actions advance with the frames.
  HeroStage() {
    scene = eng::Scene::create();
    layer = eng::ColorLayer::create(eng::Color4B{33, 30, 39, 255});
    scene->addChild(layer);
    rt.director().runWithScene(scene);
  }
  // Call this before makeHero: the tests read the derived stats right after creation. An item that
  // is not listed is left unwritten in the store.
  void own(const std::vector<Upgrade>& upgrades) {
    for (const Upgrade& u : upgrades) rt.store.setInteger(game::upgradeKey(u.tab, u.item), u.level);
  }
  // The rows without a curse store 0. Like the upgrades, the curse has to be in the store before
  // the hero is made.
  void setCurse(int curseId) { rt.store.setInteger(game::storeKey(game::StoreKey::CurseID), curseId); }
  // Returns null when creation fails and then leaves the layer untouched, so callers assert on the
  // result before using it. Otherwise the hero stands at half the layer's width and 30 % of its
  // height, and the animation tests measure from that starting place.
  Hero* makeHero(int heroType) {
    Hero* hero = Hero::create(layer, heroType, rt.services());
    if (hero) {
      hero->setPosition(0.5f * layer->getContentSize().width, 0.3f * layer->getContentSize().height);
      layer->addChild(hero, 100);
    }
    return hero;
  }
  // The hero's floating texts, newest last.
  static std::vector<eng::Label*> texts(Hero* hero) {
    // Filters the children by type, so any Label directly under the hero counts as a floating
    // text. Tests that expect exactly one text rely on the hero having no other label child.
    std::vector<eng::Label*> labels;
    for (eng::Node* child : hero->getChildren())
      if (auto* label = dynamic_cast<eng::Label*>(child)) labels.push_back(label);
    return labels;
  }
};

// --- statistics ------------------------------------------------------------------------------

struct StatsCase {
  // The rows fill this struct by position, so a field that is added, removed or moved here means
  // every row of the table has to follow. The name becomes part of the test's name.
  const char* name;
  int heroType;
  int curseId;
  std::vector<Upgrade> upgrades;
  float maxHealth, maxMana, damage, criticalChance, criticalMultiplier, attackDelay, damageReduction;
  // Index 0 is skill 1. A skill may cost mana, health or neither: the Warrior's second skill costs
  // no mana but 20 health.
  std::array<float, 3> manaCost, healthCost;
  float healthRegeneration, manaRegeneration, healthOnHit, manaOnHit;
  bool canBePoisoned;
  // May be null, in which case only the values common to all classes are checked.
  std::function<void(const Hero&)> classValues;  // the values only this class has
  // The complete expected log text, or null to check only that a single stats line was written. It
  // repeats numbers from the row with six decimals, so a changed stat has to be changed in both
  // places.
  const char* logLine;
};

// GoogleTest finds this through the argument's type, so it must stay in the same namespace as
// StatsCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const StatsCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own. Each case builds a fresh stage in the test body, so the order of the
// rows does not matter.
class HeroStatsTest : public ::testing::TestWithParam<StatsCase> {};

const StatsCase kStatsCases[] = {
    {"KnightBase", Hero::kKnight, 0, {}, 100, 100, 10, 0.02f, 2, 1, 0.25f, {15, 10, 20}, {0, 0, 0}, 0, 0, 0, 0, true,
     [](const Hero& h) {
       EXPECT_FLOAT_EQ(h.vitalyzeHealFraction, 0.1f);
       EXPECT_FLOAT_EQ(h.bountyStrikeMultiplier, 1.25f);
       EXPECT_FLOAT_EQ(h.vitalyzeBossBonus, 0);
       EXPECT_FLOAT_EQ(h.deflectBonusDamage, 0);
       EXPECT_FALSE(h.highHealthDamageBonus);
       EXPECT_FALSE(h.highHealthRegeneration);
       // Values that belong to another class stay 0 in this hero: the base Mage has 2 here, and
       // the frenzy threshold below is 25 for the base Warrior.
       EXPECT_FLOAT_EQ(h.fireBlastMultiplier, 0);
       EXPECT_FLOAT_EQ(h.frenzyThreshold, 0);
     },
     "Hero stats: Maximum health: 100.000000, Current health: 100.000000, Maximum mana: 100.000000, Current mana: "
     "100.000000, Damage: 10.000000, Delay between attacks: 1.000000, Skill Cost Mp: 15.000000/10.000000/20.000000, "
     "Skill cost HP: 0.000000/0.000000/0.000000, HealthRegeneration: 0.000000, Damage reduction: 0.250000"},
    {"MageBase", Hero::kMage, 0, {}, 100, 100, 10, 0.02f, 2, 1, 0, {30, 25, 50}, {0, 0, 0}, 0, 1, 0, 0, true,
     [](const Hero& h) {
       EXPECT_FLOAT_EQ(h.healFraction, 0.25f);
       EXPECT_FLOAT_EQ(h.healthOnCast, 0);
       EXPECT_FLOAT_EQ(h.fireBlastMultiplier, 2);
       EXPECT_FLOAT_EQ(h.fireBlastBonusDamage, 0);
       EXPECT_FLOAT_EQ(h.healBonus, 0);
       EXPECT_FLOAT_EQ(h.telekinesisGoldMultiplier, 1);
       EXPECT_FLOAT_EQ(h.telekinesisItemGold, 0);
       EXPECT_FALSE(h.fullManaRegeneration);
       EXPECT_FALSE(h.luckyMagic);
       // The reverse of the Knight's check: a Mage keeps 0 where the base Knight has 1.25.
       EXPECT_FLOAT_EQ(h.bountyStrikeMultiplier, 0);
     },
     "Hero stats: Maximum health: 100.000000, Current health: 100.000000, Maximum mana: 100.000000, Current mana: "
     "100.000000, Damage: 10.000000, Delay between attacks: 1.000000, Skill Cost Mp: 30.000000/25.000000/50.000000, "
     "Skill cost HP: 0.000000/0.000000/0.000000, HealthRegeneration: 0.000000, Damage reduction: 0.000000"},
    {"WarriorBase", Hero::kWarrior, 0, {}, 100, 100, 10, 0.02f, 2, 1, 0, {20, 0, 20}, {0, 20, 0}, 0, 0, 0, 0, true,
     [](const Hero& h) {
       EXPECT_FLOAT_EQ(h.frenzyMultiplier, 1.25f);
       // An amount of health, not a fraction: 25 is a quarter of the base 100.
       EXPECT_FLOAT_EQ(h.frenzyThreshold, 25);
       EXPECT_FLOAT_EQ(h.healingSlashFraction, 1);
       EXPECT_FLOAT_EQ(h.goldEssenceFraction, 0);
       EXPECT_FLOAT_EQ(h.wolfHealOnHit, 0);
       EXPECT_FLOAT_EQ(h.wolfAttackDelay, 0.8f);
       EXPECT_FLOAT_EQ(h.bodyToMindMana, 20);
       EXPECT_FALSE(h.angerEnabled);
       EXPECT_FALSE(h.killingSlash);
     },
     "Hero stats: Maximum health: 100.000000, Current health: 100.000000, Maximum mana: 100.000000, Current mana: "
     "100.000000, Damage: 10.000000, Delay between attacks: 1.000000, Skill Cost Mp: 20.000000/0.000000/20.000000, "
     "Skill cost HP: 0.000000/20.000000/0.000000, HealthRegeneration: 0.000000, Damage reduction: 0.000000"},
    // The skill-2 health cost and the frenzy threshold come from the health before the curse.
    {"WarriorCurse21", Hero::kWarrior, 21, {}, 75, 100, 12.5f, 0.02f, 2, 1, 0, {20, 0, 20}, {0, 20, 0}, 0, 0, 0, 0,
     true, [](const Hero& h) { EXPECT_FLOAT_EQ(h.frenzyThreshold, 25); },
     "Hero stats: Maximum health: 75.000000, Current health: 75.000000, Maximum mana: 100.000000, Current mana: "
     "100.000000, Damage: 12.500000, Delay between attacks: 1.000000, Skill Cost Mp: 20.000000/0.000000/20.000000, "
     "Skill cost HP: 0.000000/20.000000/0.000000, HealthRegeneration: 0.000000, Damage reduction: 0.000000"},
    {"KnightUpgradesCurse28",
     Hero::kKnight,
     28,
     {{0, 1, 3}, {0, 2, 5}, {0, 3, 4}, {0, 5, 10}, {0, 6, 7}, {0, 7, 2}, {0, 10, 20}, {1, 1, 2}, {1, 2, 5}, {1, 3, 3},
      {1, 4, 4}, {1, 5, 1}, {1, 6, 5}, {1, 7, 3}, {1, 8, 6}, {1, 9, 5}, {1, 10, 1}, {4, 5, 1}},
     130, 107, 15, 0.04f, 2.2f, 0.9f, 0.4f, {12, 10, 15}, {0, 0, 0}, 0.3f, 0, 2, 0, false,
     [](const Hero& h) {
       EXPECT_FLOAT_EQ(h.vitalyzeHealFraction, 0.16f);
       EXPECT_FLOAT_EQ(h.bountyStrikeMultiplier, 1.35f);
       EXPECT_FLOAT_EQ(h.vitalyzeBossBonus, 6);
       EXPECT_FLOAT_EQ(h.deflectBonusDamage, 8);
       EXPECT_TRUE(h.highHealthDamageBonus);
       EXPECT_TRUE(h.highHealthRegeneration);
     },
     "Hero stats: Maximum health: 130.000000, Current health: 130.000000, Maximum mana: 107.000000, Current mana: "
     "107.000000, Damage: 15.000000, Delay between attacks: 0.900000, Skill Cost Mp: 12.000000/10.000000/15.000000, "
     "Skill cost HP: 0.000000/0.000000/0.000000, HealthRegeneration: 0.300000, Damage reduction: 0.400000"},
    {"MageUpgradesCurse22",
     Hero::kMage,
     22,
     {{2, 1, 3}, {2, 2, 10}, {2, 3, 4}, {2, 4, 5}, {2, 5, 1}, {2, 6, 5}, {2, 7, 2}, {2, 8, 5}, {2, 9, 2}, {2, 10, 1}},
     110, 100, 11, 0.02f, 2, 0.9f, 0, {30, 20, 50}, {0, 0, 0}, 0, 1.5f, 0, 0, true,
     [](const Hero& h) {
       EXPECT_FLOAT_EQ(h.healthOnCast, 3);
       EXPECT_FLOAT_EQ(h.fireBlastMultiplier, 2.2f);
       EXPECT_FLOAT_EQ(h.fireBlastBonusDamage, 4);
       EXPECT_FLOAT_EQ(h.healBonus, 8);
       EXPECT_FLOAT_EQ(h.telekinesisGoldMultiplier, 1.1f);
       EXPECT_FLOAT_EQ(h.telekinesisItemGold, 6);
       EXPECT_TRUE(h.fullManaRegeneration);
       EXPECT_TRUE(h.luckyMagic);
     },
     "Hero stats: Maximum health: 110.000000, Current health: 110.000000, Maximum mana: 100.000000, Current mana: "
     "100.000000, Damage: 11.000000, Delay between attacks: 0.900000, Skill Cost Mp: 30.000000/20.000000/50.000000, "
     "Skill cost HP: 0.000000/0.000000/0.000000, HealthRegeneration: 0.000000, Damage reduction: 0.000000"},
    {"WarriorUpgradesCurse25",
     Hero::kWarrior,
     25,
     {{0, 1, 10}, {3, 1, 5}, {3, 2, 10}, {3, 3, 2}, {3, 4, 3}, {3, 5, 1}, {3, 6, 5}, {3, 7, 4}, {3, 8, 6}, {3, 9, 5},
      {3, 10, 1}},
     220, 100, 10, 0.02f, 2, 1, 0, {16, 0, 20}, {0, 40, 0}, 0, 0, 0, 0, true,
     [](const Hero& h) {
       EXPECT_FLOAT_EQ(h.frenzyMultiplier, 1.3f);
       // Measured against the health before the curse, which is 100 plus ten levels of 10, so 200.
       // The 60 is 30 % of that, and the row's skill-2 cost of 40 is 20 % of it, while the maximum
       // after the curse is 220.
       EXPECT_FLOAT_EQ(h.frenzyThreshold, 60);
       EXPECT_FLOAT_EQ(h.healingSlashFraction, 1.2f);
       EXPECT_FLOAT_EQ(h.goldEssenceFraction, 0.2f);
       EXPECT_FLOAT_EQ(h.wolfHealOnHit, 6);
       EXPECT_FLOAT_EQ(h.wolfAttackDelay, 0.7f);
       EXPECT_FLOAT_EQ(h.bodyToMindMana, 26);
       EXPECT_TRUE(h.angerEnabled);
       EXPECT_TRUE(h.killingSlash);
     },
     "Hero stats: Maximum health: 220.000000, Current health: 220.000000, Maximum mana: 100.000000, Current mana: "
     "100.000000, Damage: 10.000000, Delay between attacks: 1.000000, Skill Cost Mp: 16.000000/0.000000/20.000000, "
     "Skill cost HP: 0.000000/40.000000/0.000000, HealthRegeneration: 0.000000, Damage reduction: 0.000000"},
    // Gifts that act on the hit and regeneration values, and on the attack speed alone.
    {"KnightCurse29", Hero::kKnight, 29, {{0, 1, 5}}, 150, 100, 10, 0.02f, 2, 1, 0.25f, {15, 10, 20}, {0, 0, 0}, 1.5f,
     0, 0, 0, true, nullptr,
     "Hero stats: Maximum health: 150.000000, Current health: 150.000000, Maximum mana: 100.000000, Current mana: "
     "100.000000, Damage: 10.000000, Delay between attacks: 1.000000, Skill Cost Mp: 15.000000/10.000000/20.000000, "
     "Skill cost HP: 0.000000/0.000000/0.000000, HealthRegeneration: 1.500000, Damage reduction: 0.250000"},
    {"MageCurse18", Hero::kMage, 18, {{0, 7, 1}}, 100, 100, 10, 0.02f, 2, 1, 0, {30, 25, 50}, {0, 0, 0}, 0, 1, 3, 0,
     true, nullptr, nullptr},
    {"WarriorCurse20", Hero::kWarrior, 20, {}, 100, 100, 10, 0.02f, 2, 1, 0, {20, 0, 20}, {0, 20, 0}, 0, 0, 0, 2, true,
     nullptr, nullptr},
    {"KnightCurse23", Hero::kKnight, 23, {{0, 10, 10}}, 100, 100, 10, 0.02f, 2, 0.855f, 0.25f, {15, 10, 20}, {0, 0, 0},
     0, 0, 0, 0, true, nullptr, nullptr},
    {"MageCurse24", Hero::kMage, 24, {}, 100, 100, 11, 0.02f, 2, 1, 0, {30, 25, 50}, {0, 0, 0}, 0, 1, 0, 0, true,
     nullptr, nullptr},
    // A curse of the monsters changes nothing in the hero; curse 28 adds reduction that only a Knight uses.
    {"WarriorCurse5", Hero::kWarrior, 5, {}, 100, 100, 10, 0.02f, 2, 1, 0, {20, 0, 20}, {0, 20, 0}, 0, 0, 0, 0, true,
     nullptr, nullptr},
    {"MageCurse28", Hero::kMage, 28, {}, 100, 100, 10, 0.02f, 2, 1, 0.1f, {30, 25, 50}, {0, 0, 0}, 0, 1, 0, 0, true,
     nullptr, nullptr},
};

}  // namespace

// Stores the upgrades and the curse, creates the hero, and compares every common stat before the
// class's own values and the log. The creation is asserted because everything after it
// dereferences the hero.
TEST_P(HeroStatsTest, DerivedFromUpgradesAndCurse) {
  const StatsCase& c = GetParam();
  HeroStage stage;
  stage.own(c.upgrades);
  stage.setCurse(c.curseId);
  Hero* hero = stage.makeHero(c.heroType);
  ASSERT_NE(hero, nullptr);

  EXPECT_EQ(hero->curseId, c.curseId);
  EXPECT_FLOAT_EQ(hero->maxHealth, c.maxHealth);
  // There is no separate expectation for the current pools: a new hero starts with both full,
  // whatever the upgrades and the curse did to the maxima.
  EXPECT_FLOAT_EQ(hero->health, c.maxHealth);
  EXPECT_FLOAT_EQ(hero->maxMana, c.maxMana);
  EXPECT_FLOAT_EQ(hero->mana, c.maxMana);
  EXPECT_FLOAT_EQ(hero->damage, c.damage);
  EXPECT_FLOAT_EQ(hero->criticalChance, c.criticalChance);
  EXPECT_FLOAT_EQ(hero->criticalMultiplier, c.criticalMultiplier);
  EXPECT_FLOAT_EQ(hero->attackDelay, c.attackDelay);
  EXPECT_FLOAT_EQ(hero->damageReduction, c.damageReduction);
  // The message counts skills from 1 while the arrays count from 0.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(hero->skillManaCost[i], c.manaCost[i]) << "skill " << i + 1;
    EXPECT_FLOAT_EQ(hero->skillHealthCost[i], c.healthCost[i]) << "skill " << i + 1;
  }
  EXPECT_FLOAT_EQ(hero->healthRegeneration, c.healthRegeneration);
  EXPECT_FLOAT_EQ(hero->manaRegeneration, c.manaRegeneration);
  EXPECT_FLOAT_EQ(hero->healthOnHit, c.healthOnHit);
  EXPECT_FLOAT_EQ(hero->manaOnHit, c.manaOnHit);
  EXPECT_EQ(hero->canBePoisoned, c.canBePoisoned);
  if (c.classValues) c.classValues(*hero);

  // One stats line per hero, exactly as formatted.
  EXPECT_EQ(stage.rt.log.count("Hero stats: "), 1u);
  // Rows without a log text have already had their check above, that exactly one stats line
  // exists.
  if (c.logLine) {
    EXPECT_EQ(stage.rt.log.count(c.logLine), 1u) << "log: " << stage.rt.log.lines().back();
  }
}

// The row names become test names, so they must be unique within the table and use only letters,
// digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Table, HeroStatsTest, ::testing::ValuesIn(kStatsCases),
                         [](const ::testing::TestParamInfo<StatsCase>& info) { return info.param.name; });

// Uses the bounding box, the size the hero takes up on the layer. For a layer 960 high that would
// be 52.8. The small tolerance allows for rounding in the scaling.
TEST(HeroCreateTest, StandsFivePointFivePercentOfTheLayerTall) {
  HeroStage stage;
  for (int type : {Hero::kKnight, Hero::kMage, Hero::kWarrior}) {
    Hero* hero = stage.makeHero(type);
    ASSERT_NE(hero, nullptr) << type;
    EXPECT_NEAR(hero->getBoundingBox().size.height, 0.055f * stage.layer->getContentSize().height, 1e-3) << type;
    EXPECT_EQ(hero->sceneLayer, stage.layer);
    EXPECT_TRUE(hero->canMove);
    EXPECT_FALSE(hero->isDead);
  }
}

// Takes ids on both sides of the valid ones. The empty log shows that an unknown type is turned
// down before any stats line is written.
TEST(HeroCreateTest, UnknownHeroTypeGivesNoHero) {
  HeroStage stage;
  for (int type : {0, 4, -1}) EXPECT_EQ(Hero::create(stage.layer, type, stage.rt.services()), nullptr) << type;
  EXPECT_EQ(stage.rt.log.count("Hero stats: "), 0u);
}

// Builds its own runtime instead of a HeroStage because the asset root has to be changed in the
// options before the runtime exists. No scene runs here, so the layer is a bare node that is given
// its size by hand.
TEST(HeroCreateTest, MissingImageGivesNoHero) {
  eng::HeadlessRuntime::Options options = gameRuntimeOptions();
  options.assetRoot = "/nonexistent-asset-root";
  eng::HeadlessRuntime rt(options);
  eng::Node* layer = eng::Node::create();
  layer->setContentSize(eng::Size(540, 960));
  EXPECT_EQ(Hero::create(layer, Hero::kKnight, game::GameServices(rt.director().services())), nullptr);
}

// --- damage intake -------------------------------------------------------------------------------

namespace {

// One blow against a fresh hero with 100 health and no upgrades or curse.
struct DamageCase {
  const char* name;
  int heroType;
  float amount;
  bool isPoison;
  long factorDraw;  // random mod 40: factor (draw + 80) / 100
  float expectedHealth;
  // The whole part of the health lost, cut off and not rounded: a loss of 11.9 shows "11" and one
  // of 8.925 shows "8".
  const char* expectedText;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class HeroDamageTest : public ::testing::TestWithParam<DamageCase> {};

// KnightReduced in full: draw 39 gives the factor (39 + 80) / 100 = 1.19, so 10 becomes 11.9. The
// Knight's reduction of 0.25 leaves 8.925, and 100 - 8.925 = 91.075. The minimum applies last:
// KnightReducedBelowOne comes to 1 x 0.8 x 0.75 = 0.6 and is raised to 1.
const DamageCase kDamageCases[] = {
    {"MageFullFactor", Hero::kMage, 10, false, 20, 90, "10"},
    {"MageLowestFactor", Hero::kMage, 10, false, 0, 92, "8"},
    {"MageHighestFactor", Hero::kMage, 10, false, 39, 88.1f, "11"},
    {"KnightReduced", Hero::kKnight, 10, false, 39, 91.075f, "8"},
    // Poison ignores the Knight's reduction but keeps the random factor.
    {"KnightPoisonNotReduced", Hero::kKnight, 10, true, 0, 92, "8"},
    {"KnightPoisonHighest", Hero::kKnight, 10, true, 39, 88.1f, "11"},
    // Every blow removes at least 1, also after the Knight's reduction, and also a blow of 0 or less.
    {"KnightReducedBelowOne", Hero::kKnight, 1, false, 0, 99, "1"},
    {"WarriorSmallBlow", Hero::kWarrior, 0.5f, false, 39, 99, "1"},
    {"WarriorZeroBlow", Hero::kWarrior, 0, false, 20, 99, "1"},
    {"MageNegativeBlow", Hero::kMage, -4, false, 20, 99, "1"},
    {"MagePoisonBelowOne", Hero::kMage, 0.2f, true, 10, 99, "1"},
};

}  // namespace

TEST_P(HeroDamageTest, RandomFactorReductionAndMinimum) {
  const DamageCase& c = GetParam();
  HeroStage stage;
  Hero* hero = stage.makeHero(c.heroType);
  ASSERT_NE(hero, nullptr);
  // The first draw sets the damage factor and the second the sideways drift of the floating text.
  // The drift does not affect anything checked here, so a fixed 50 will do.
  stage.rt.random.push({c.factorDraw, 50});
  hero->dealDamage(c.amount, c.isPoison);
  EXPECT_FLOAT_EQ(hero->health, c.expectedHealth);
  EXPECT_FALSE(hero->isDead);

  auto texts = HeroStage::texts(hero);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->getString(), c.expectedText);
  // Green marks poison and orange an ordinary blow. The colours are written out here, so changing
  // them in the hero shows up as a failure.
  const eng::Color3B expectedColor = c.isPoison ? eng::Color3B{24, 142, 0} : eng::Color3B{255, 127, 0};
  EXPECT_EQ(texts[0]->getColor(), expectedColor);
  EXPECT_EQ(texts[0]->getLocalZOrder(), 500);
}

INSTANTIATE_TEST_SUITE_P(Table, HeroDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(HeroDamageIntakeTest, FloatingTextHopsDriftsAndVanishesAfterHalfASecond) {
  HeroStage stage;
  Hero* hero = stage.makeHero(Hero::kMage);
  ASSERT_NE(hero, nullptr);
  stage.rt.random.push({20, 100 - 1});  // factor 1.0; drift r = 99
  hero->dealDamage(5, false);
  eng::Label* text = HeroStage::texts(hero).at(0);
  // The hero drops the text after half a second, but the test still reads its parent and position
  // after that. This extra reference keeps the object alive until the release at the end.
  text->retain();
  // The text starts at the middle of the hero's own size, but its movement is measured in
  // fractions of the layer's size.
  const eng::Size own = hero->getContentSize();
  const float W = stage.layer->getContentSize().width, H = stage.layer->getContentSize().height;
  EXPECT_FLOAT_EQ(text->getFontSize(), 0.75f * own.height);
  EXPECT_FLOAT_EQ(text->getPositionX(), own.width / 2);
  EXPECT_FLOAT_EQ(text->getPositionY(), own.height / 2);
  // Six frames are 0.1 s, the top of the hop, a 32nd of the layer's height above the start.
  stage.rt.frames(6);
  EXPECT_NEAR(text->getPositionY(), own.height / 2 + H / 32, 0.01);
  stage.rt.frames(23);  // 0.4833 s: still there
  EXPECT_EQ(text->getParent(), hero);
  stage.rt.frames(1);
  EXPECT_EQ(text->getParent(), nullptr);
  // The draw picks a drift between -0.3 and almost +0.3 of the layer's width. A draw of 99 gives
  // -0.3 + 0.594, so the text ends 0.294 widths to the right.
  EXPECT_NEAR(text->getPositionX(), own.width / 2 + W * (-0.3 + 0.6 * 0.99), 0.01);
  // The three drops add up to 7/16 of the layer's height below the starting point; the first hop
  // has been cancelled out by then.
  EXPECT_NEAR(text->getPositionY(), own.height / 2 - H * (1.0 / 16 + 1.0 / 8 + 1.0 / 4), 0.01);
  text->release();
}

// Health 0.5 is death: both pools empty, and the death animation plays once whatever follows.
TEST(HeroDamageIntakeTest, HealthBelowOneIsDeathAndTheAnimationRunsOnce) {
  HeroStage stage;
  Hero* hero = stage.makeHero(Hero::kWarrior);
  ASSERT_NE(hero, nullptr);
  // With a factor of 1.0 the blow of 10 leaves 0.5, which is above zero but below the 1 health
  // needed to live.
  hero->health = 10.5f;
  hero->mana = 40;
  hero->poisonTicks = 7;
  const float startY = hero->getPositionY();
  const float H = stage.layer->getContentSize().height;

  stage.rt.random.push({20, 0});
  hero->dealDamage(10, false);
  EXPECT_TRUE(hero->isDead);
  EXPECT_TRUE(hero->deathAnimationPlayed);
  EXPECT_EQ(hero->health, 0);
  EXPECT_EQ(hero->mana, 0);
  EXPECT_EQ(hero->poisonTicks, 0);
  // This count is what reveals a restarted animation: starting it again would add to the two
  // running actions, so it is checked once more after the later blows.
  EXPECT_EQ(hero->getNumberOfRunningActions(), 2u);

  // More blows, a potion and ticks arrive while it falls.
  hero->dealDamage(30, false);
  // Set again after death on purpose: the 3 must still be there at the end, which shows that the
  // ticks passing meanwhile do not touch a dead hero.
  hero->poisonTicks = 3;
  hero->potionPickUp(1, 1);
  hero->adjustValues();
  EXPECT_EQ(hero->getNumberOfRunningActions(), 2u);
  EXPECT_EQ(hero->health, 0);
  EXPECT_EQ(hero->mana, 0);

  // Eleven frames are about 0.18 s, just short of the fade's delay.
  stage.rt.frames(11);
  EXPECT_EQ(hero->getOpacity(), 255);  // the fade waits 0.2 s
  // Long enough for the fall and the fade to finish and for several one-second ticks to pass.
  stage.rt.advance(3.0);
  EXPECT_EQ(hero->getOpacity(), 0);
  EXPECT_NEAR(hero->getPositionY(), startY - H / 8, 0.01) << "the fall ran once";
  EXPECT_EQ(hero->getParent(), stage.layer) << "the dead hero stays in the tree";
  EXPECT_EQ(hero->poisonTicks, 3) << "a dead hero's tick does nothing";
  EXPECT_TRUE(hero->isDead);
}

// The limit is strict: 11 - 10 x 1.0 leaves exactly 1, and only less than 1 is death. No action
// may be running either, so a blow that is survived does not start the death animation.
TEST(HeroDamageIntakeTest, HealthOfExactlyOneSurvives) {
  HeroStage stage;
  Hero* hero = stage.makeHero(Hero::kMage);
  ASSERT_NE(hero, nullptr);
  hero->health = 11;
  stage.rt.random.push({20, 0});
  hero->dealDamage(10, false);
  EXPECT_FLOAT_EQ(hero->health, 1);
  EXPECT_FALSE(hero->isDead);
  EXPECT_EQ(hero->getNumberOfRunningActions(), 0u);
}

TEST(HeroDamageIntakeTest, PotionsAreClampedAndManaNeverGoesBelowZero) {
  HeroStage stage;
  Hero* hero = stage.makeHero(Hero::kKnight);
  ASSERT_NE(hero, nullptr);
  // Both arguments are fractions of the maximum, health first. At full health a tenth more would
  // be 110, so it stays at 100.
  hero->potionPickUp(0.1f, 0);
  EXPECT_FLOAT_EQ(hero->health, 100);
  EXPECT_FLOAT_EQ(hero->mana, 100);

  hero->health = 20;
  hero->mana = 10;
  // Half of 100 added to 20 gives 70, and a quarter of 100 added to 10 gives 35.
  hero->potionPickUp(0.5f, 0.25f);
  EXPECT_FLOAT_EQ(hero->health, 70);
  EXPECT_FLOAT_EQ(hero->mana, 35);

  // Writing the field directly skips the clamping, so adjustValues has to bring it back to 0.
  // Empty mana does not kill the way low health does.
  hero->mana = -5;
  hero->adjustValues();
  EXPECT_FLOAT_EQ(hero->mana, 0);
  EXPECT_FALSE(hero->isDead);
}

// Every change of the pools from outside the hero clamps at once: nothing above the maxima, death
// under 1 health, and a dead hero stays empty whatever it is given.
TEST(HeroDamageIntakeTest, HealGainManaAndSpendClampAtOnce) {
  HeroStage stage;
  Hero* hero = stage.makeHero(Hero::kWarrior);
  ASSERT_NE(hero, nullptr);
  hero->health = 90;
  hero->mana = 95;
  hero->heal(25);
  hero->gainMana(25);
  EXPECT_FLOAT_EQ(hero->health, 100);
  EXPECT_FLOAT_EQ(hero->mana, 100);

  // The mana cost comes first and the health cost second, the opposite order to potionPickUp.
  hero->spend(20, 20);
  EXPECT_FLOAT_EQ(hero->health, 80);
  EXPECT_FLOAT_EQ(hero->mana, 80);
  // A cost above the remaining mana is not refused: 80 - 90 simply ends at 0. Whether a skill can
  // be afforded has to be decided before spending.
  hero->spend(90, 0);
  EXPECT_FLOAT_EQ(hero->mana, 0) << "mana never goes below zero";
  EXPECT_FALSE(hero->isDead);

  // Paying health can kill: 80 - 79.5 leaves 0.5. The calls after it must not revive the hero.
  hero->spend(0, 79.5f);
  EXPECT_TRUE(hero->isDead) << "half a point of health is death";
  hero->heal(50);
  hero->gainMana(50);
  EXPECT_EQ(hero->health, 0);
  EXPECT_EQ(hero->mana, 0);
}

// --- the one-second tick ------------------------------------------------------------------------

TEST(HeroRegenerationTest, TicksEverySecond) {
  HeroStage stage;
  stage.own({{1, 1, 2}});  // 0.3 health a tick
  Hero* hero = stage.makeHero(Hero::kKnight);
  ASSERT_NE(hero, nullptr);
  hero->health = 50;
  // One frame short of a second nothing has changed yet; the sixtieth frame brings the tick.
  stage.rt.frames(59);
  EXPECT_FLOAT_EQ(hero->health, 50);
  stage.rt.frames(1);
  EXPECT_FLOAT_EQ(hero->health, 50.3f);
  stage.rt.advance(2.0);
  // Two more ticks add 0.6 to 50.3. The looser comparison allows for the rounding of repeated
  // additions.
  EXPECT_NEAR(hero->health, 50.9f, 1e-4);
}

TEST(HeroRegenerationTest, MageRegainsManaEachTick) {
  HeroStage stage;
  // Five levels raise the Mage's mana regeneration from 1 to 1.5 a tick, so two ticks take 10 to
  // 13.
  stage.own({{2, 6, 5}});
  Hero* hero = stage.makeHero(Hero::kMage);
  ASSERT_NE(hero, nullptr);
  hero->mana = 10;
  stage.rt.advance(2.0);
  EXPECT_FLOAT_EQ(hero->mana, 13);
  hero->mana = 99;
  stage.rt.advance(1.0);
  EXPECT_FLOAT_EQ(hero->mana, 100) << "clamped at the maximum";
}

TEST(HeroRegenerationTest, PausedTickAdvancesNothingAndPoisonResumesAfter) {
  HeroStage stage;
  stage.own({{1, 1, 2}});
  Hero* hero = stage.makeHero(Hero::kKnight);
  ASSERT_NE(hero, nullptr);
  hero->health = 50;
  hero->poisonTicks = 5;
  hero->setColor(Hero::kPoisonedTint);
  // A pause drops ticks instead of saving them up: after three paused seconds, the next second
  // brings one tick and not four.
  hero->isPaused = true;
  stage.rt.advance(3.0);
  EXPECT_FLOAT_EQ(hero->health, 50);
  EXPECT_EQ(hero->poisonTicks, 5);
  EXPECT_TRUE(HeroStage::texts(hero).empty());

  hero->isPaused = false;
  stage.rt.random.push({20, 0});  // poison 1 x 1.0
  stage.rt.advance(1.0);
  EXPECT_EQ(hero->poisonTicks, 4);
  // One tick does both: 50 + 0.3 regeneration - 1 poison, which is 1 % of the maximum health of
  // 100.
  EXPECT_FLOAT_EQ(hero->health, 49.3f);
  EXPECT_EQ(hero->getColor(), Hero::kPoisonedTint);
}

namespace {

struct PoisonCase {
  const char* name;
  int heroType;
  int curseId;
  int maxHealthUpgrade;  // "SS01.png": 10 health a level
  float expectedLossPerTick;
};

void PrintTo(const PoisonCase& c, std::ostream* os) { *os << c.name; }

class HeroPoisonTest : public ::testing::TestWithParam<PoisonCase> {};

// Ninety levels make the maximum 1000, so a tick takes 10, or 5 under curse 10. In the last row
// the maximum is 100 and half of 1 % is only 0.5, which the minimum for every blow raises to 1.
const PoisonCase kPoisonCases[] = {
    // 1 % of maximum health a tick, not reduced for the Knight; half of that on a curse-10 day.
    {"Knight", Hero::kKnight, 0, 90, 10},
    {"Mage", Hero::kMage, 0, 90, 10},
    {"KnightCurse10", Hero::kKnight, 10, 90, 5},
    {"WarriorCurse10SmallHealth", Hero::kWarrior, 10, 0, 1},
};

}  // namespace

TEST_P(HeroPoisonTest, TwoTicksOfPoisonThenTheTintReturnsToWhite) {
  const PoisonCase& c = GetParam();
  HeroStage stage;
  stage.own({{0, 1, c.maxHealthUpgrade}});
  stage.setCurse(c.curseId);
  Hero* hero = stage.makeHero(c.heroType);
  ASSERT_NE(hero, nullptr);
  const float full = hero->maxHealth;
  hero->poisonTicks = 2;
  hero->setColor(Hero::kPoisonedTint);
  // Each tick of poison uses two draws, the damage factor and then the drift of its text, so two
  // ticks need four.
  stage.rt.random.push({20, 0, 20, 0});  // factor 1.0 on both ticks

  stage.rt.advance(1.0);
  EXPECT_FLOAT_EQ(hero->health, full - c.expectedLossPerTick);
  EXPECT_EQ(hero->getColor(), Hero::kPoisonedTint);
  // The texts last half a second, so with ticks a second apart only the newest one is present.
  ASSERT_EQ(HeroStage::texts(hero).size(), 1u);
  EXPECT_EQ(HeroStage::texts(hero)[0]->getColor(), Hero::kPoisonDamageTextColor);
  stage.rt.advance(1.0);
  EXPECT_FLOAT_EQ(hero->health, full - 2 * c.expectedLossPerTick);
  EXPECT_EQ(hero->poisonTicks, 0);
  // The last poisoned tick brings the counter to 0 but leaves the tint. The following tick finds
  // no poison left and restores white, which is why a third second is needed.
  EXPECT_EQ(hero->getColor(), Hero::kPoisonedTint);
  stage.rt.advance(1.0);
  EXPECT_FLOAT_EQ(hero->health, full - 2 * c.expectedLossPerTick);
  EXPECT_EQ(hero->getColor(), eng::colors::kWhite);
}

INSTANTIATE_TEST_SUITE_P(Table, HeroPoisonTest, ::testing::ValuesIn(kPoisonCases),
                         [](const ::testing::TestParamInfo<PoisonCase>& info) { return info.param.name; });

TEST(HeroRegenerationTest, PoisonCanKillAndTheTickThenStops) {
  HeroStage stage;
  Hero* hero = stage.makeHero(Hero::kMage);
  ASSERT_NE(hero, nullptr);
  hero->health = 1.5f;
  hero->mana = 100;
  hero->poisonTicks = 10;
  stage.rt.random.push({20, 0});
  stage.rt.advance(1.0);  // +0 health, +1 mana (clamped), then 1 poison: 0.5 left is death
  EXPECT_TRUE(hero->isDead);
  EXPECT_EQ(hero->health, 0);
  EXPECT_EQ(hero->mana, 0);
  EXPECT_EQ(hero->poisonTicks, 0);
  stage.rt.advance(2.0);
  EXPECT_EQ(hero->mana, 0) << "no regeneration after death";
}

// The Knight's extra regeneration needs health strictly above 75 % of the maximum.
TEST(HeroRegenerationTest, HighHealthRegenerationIsStrictlyAboveThreeQuarters) {
  HeroStage stage;
  stage.own({{1, 10, 1}});
  Hero* hero = stage.makeHero(Hero::kKnight);
  ASSERT_NE(hero, nullptr);
  ASSERT_TRUE(hero->highHealthRegeneration);
  // Exactly 75 % of 100, so no bonus is due. From 75.5 the tick adds 2.
  hero->health = 75;
  stage.rt.advance(1.0);
  EXPECT_FLOAT_EQ(hero->health, 75);
  hero->health = 75.5f;
  stage.rt.advance(1.0);
  EXPECT_FLOAT_EQ(hero->health, 77.5f);
}

// The Mage's extra regeneration needs mana exactly full at the start of the tick.
TEST(HeroRegenerationTest, FullManaRegenerationNeedsManaFullBeforeTheTick) {
  HeroStage stage;
  stage.own({{2, 5, 1}});
  Hero* hero = stage.makeHero(Hero::kMage);
  ASSERT_NE(hero, nullptr);
  ASSERT_TRUE(hero->fullManaRegeneration);
  hero->health = 50;
  // The Mage's normal 1 mana fills the pool within this tick. If fullness were tested after that
  // gain, the 2 health would arrive one tick early.
  hero->mana = 99.5f;
  stage.rt.advance(1.0);  // mana becomes full during this tick: no bonus yet
  EXPECT_FLOAT_EQ(hero->health, 50);
  EXPECT_FLOAT_EQ(hero->mana, 100);
  stage.rt.advance(1.0);  // began full
  EXPECT_FLOAT_EQ(hero->health, 52);
  EXPECT_FLOAT_EQ(hero->mana, 100);
}

TEST(HeroRegenerationTest, WithoutTheUpgradesNoBonusRegeneration) {
  HeroStage stage;
  Hero* knight = stage.makeHero(Hero::kKnight);
  Hero* mage = stage.makeHero(Hero::kMage);
  ASSERT_NE(knight, nullptr);
  ASSERT_NE(mage, nullptr);
  // Health of 90 is above three quarters and the Mage's mana is full, so both bonus conditions are
  // met and only the missing upgrades hold the bonuses back.
  knight->health = 90;
  mage->health = 90;
  stage.rt.advance(1.0);
  EXPECT_FLOAT_EQ(knight->health, 90);
  EXPECT_FLOAT_EQ(mage->health, 90);
}

// --- animations ---------------------------------------------------------------------------------

TEST(HeroAnimationTest, JumpRisesAndLandsAtTheSameHeightInHalfASecond) {
  HeroStage stage;
  Hero* hero = stage.makeHero(Hero::kWarrior);
  ASSERT_NE(hero, nullptr);
  const float startY = hero->getPositionY();
  // The jump scales with the hero's own height, unlike the attack bob below, which scales with the
  // layer's.
  const float h = hero->getContentSize().height;
  hero->jumpAnimation();
  stage.rt.frames(15);
  // After 15 frames, half of the jump, the three rises add up to 7/48 of the hero's height.
  EXPECT_NEAR(hero->getPositionY(), startY + h * (1.0 / 12 + 1.0 / 24 + 1.0 / 48), 0.01);
  stage.rt.frames(15);
  EXPECT_NEAR(hero->getPositionY(), startY, 0.01);
  // The jump must end by itself, with no action left that could go on moving the hero.
  EXPECT_EQ(hero->getNumberOfRunningActions(), 0u);
}

TEST(HeroAnimationTest, AttackBobsUpAndBackInATenthOfASecond) {
  HeroStage stage;
  Hero* hero = stage.makeHero(Hero::kKnight);
  ASSERT_NE(hero, nullptr);
  const float startY = hero->getPositionY();
  const float H = stage.layer->getContentSize().height;
  // Three frames up and three back, 0.05 s each way. The hero has to return to its starting
  // height, or repeated attacks would slowly shift it.
  hero->performAttackAnimations();
  stage.rt.frames(3);
  EXPECT_NEAR(hero->getPositionY(), startY + H / 64, 0.01);
  stage.rt.frames(3);
  EXPECT_NEAR(hero->getPositionY(), startY, 0.01);
}
