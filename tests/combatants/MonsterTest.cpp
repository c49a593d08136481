/*
 * Checks how a monster is chosen, given its statistics, placed on its island, hurt, killed and
 * animated, using a headless engine, a save in memory and scripted random numbers. Table cases
 * build a fresh MonsterStage, write upgrades and curse to its store, queue the draws, and only
 * then create the monster, because creation consumes the draws and reads the save. Expected values
 * are written out as literals or as shares of the island's size. Time passes only when a test asks
 * the runtime for frames, so animation checks count frames.
 */
#include "game/combatants/Monster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/GameRuntime.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "game/hud/DProgressBar.h"
#include "game/shell/StoreKeys.h"

using game::Monster;

namespace {

constexpr long kSentinel = 987654;  // queued after a case's draws: it must still be there afterwards

// A running scene with one island; the monster stands on it as the island chain puts it there.
struct MonsterStage {
  // The runtime is built before the constructor body creates any node. The scene and island
  // pointers below are borrowed: the stage never releases them.
  GameRuntime rt;
  eng::Scene* scene = nullptr;
  eng::Sprite* island = nullptr;

  MonsterStage() {
    scene = eng::Scene::create();
    island = eng::Sprite::create("Tile.png");
    island->setPosition(270, 300);
    scene->addChild(island);
    rt.director().runWithScene(scene);
  }
  // Must come before the monster is made to affect it. Writing level 0 takes an upgrade back.
  void own(int tab, int item, int level) { rt.store.setInteger(game::upgradeKey(tab, item), level); }
  // Id 0 stands for a day without a curse, as the plain statistics cases use it.
  void setCurse(int curseId) { rt.store.setInteger(game::storeKey(game::StoreKey::CurseID), curseId); }
  // Queues the draws first, since Monster::create takes them in that order. A monster that could
  // not be created comes back as null and is not attached, so callers assert on the result before
  // using it.
  Monster* makeMonster(int level, const std::vector<long>& draws) {
    for (long d : draws) rt.random.push({d});
    Monster* monster = Monster::create(island, level, rt.services());
    if (monster) island->addChild(monster, 100);
    return monster;
  }
  // Looks at direct children only and keeps just the labels. The health bar is also a child of the
  // monster, but it and the number inside it are not counted, so a fresh monster yields an empty
  // list.
  static std::vector<eng::Label*> texts(Monster* monster) {
    std::vector<eng::Label*> labels;
    for (eng::Node* child : monster->getChildren())
      if (auto* label = dynamic_cast<eng::Label*>(child)) labels.push_back(label);
    return labels;
  }
};

// --- kind and picture ----------------------------------------------------------------------------

struct KindCase {
  int level;
  // Ordinary levels up to 499 take two draws, bosses one, and levels past 500 three.
  std::vector<long> draws;  // in the order they are taken
  int expectedKind;
  const char* expectedImage;
};

// GoogleTest finds this overload through the namespace of the case type and uses it in failure
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << "level " << c.level << ", kind " << c.expectedKind; }

class MonsterKindTest : public ::testing::TestWithParam<KindCase> {};

// The levels sit on both sides of each band's edge: at 25 the draw 1 gives a Skeleton, at 26 the
// draw 0 already does, because the window of three kinds has moved up by one. The picture number
// is its draw plus one, so {2, 1} on level 0 gives Eye2. Past 500 the third draw overrides the
// first, which is still consumed: {1, 2, 3} on 777 gives kind 3, a Spider, with picture 3.
const KindCase kKindCases[] = {
    // The first draw picks one of three kinds, the second the picture.
    {0, {0, 0}, Monster::kBat, "Bat1.png"},
    {0, {2, 1}, Monster::kEye, "Eye2.png"},
    {25, {1, 2}, Monster::kSkeleton, "Skeleton3.png"},
    {26, {0, 0}, Monster::kSkeleton, "Skeleton1.png"},
    {26, {2, 2}, Monster::kSpider, "Spider3.png"},
    {75, {2, 0}, Monster::kSoldier, "Soldier1.png"},
    {76, {2, 0}, Monster::kTiger, "Tiger1.png"},
    // Every positive multiple of 100 is a boss, and only the picture is drawn.
    {100, {1}, Monster::kBoss, "Boss2.png"},
    {200, {2}, Monster::kBoss, "Boss3.png"},
    {500, {0}, Monster::kBoss, "Boss1.png"},
    {101, {0, 1}, Monster::kSoldier, "Soldier2.png"},
    {101, {2, 1}, Monster::kPirate, "Pirate2.png"},
    {150, {2, 0}, Monster::kPirate, "Pirate1.png"},
    {151, {2, 0}, Monster::kNinja, "Ninja1.png"},
    {201, {0, 0}, Monster::kPirate, "Pirate1.png"},
    {499, {2, 2}, Monster::kCaptain, "Captain3.png"},
    // Past 500 a third draw picks any ordinary kind; the picture is still the second draw.
    {501, {2, 1, 0}, Monster::kBat, "Bat2.png"},
    {501, {0, 0, 8}, Monster::kCaptain, "Captain1.png"},
    {777, {1, 2, 3}, Monster::kSpider, "Spider3.png"},
};

}  // namespace

// Queues the sentinel behind the case's draws. One draw too many would swallow it and one too few
// would leave something in front of it, so both mistakes show up.
TEST_P(MonsterKindTest, ChosenFromTheIslandNumber) {
  const KindCase& c = GetParam();
  MonsterStage stage;
  for (long d : c.draws) stage.rt.random.push({d});
  stage.rt.random.push({kSentinel});
  Monster* monster = Monster::create(stage.island, c.level, stage.rt.services());
  ASSERT_NE(monster, nullptr);
  EXPECT_EQ(monster->monsterKind, c.expectedKind);
  EXPECT_EQ(monster->level, c.level);
  ASSERT_EQ(stage.rt.random.queued(), 1u) << "draws taken: the case's and no more";
  // Taking the sentinel out also empties the queue, so the draws replayed below are the next ones
  // the naming step receives.
  EXPECT_EQ(stage.rt.random.next(), kSentinel);

  // The picture: the same draws again, straight into the naming step.
  for (long d : c.draws) stage.rt.random.push({d});
  EXPECT_EQ(monster->getMonsterImageName(), c.expectedImage);
}

// "Level26Spider3": the island number and the picture the case expects.
INSTANTIATE_TEST_SUITE_P(Table, MonsterKindTest, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           // The extension is cut off because GoogleTest accepts only letters,
                           // digits and underscores in a test name. Names must also be unique, so
                           // a new row needs a level and picture pair not yet in the table.
                           const std::string image = info.param.expectedImage;
                           return "Level" + std::to_string(info.param.level) + image.substr(0, image.find('.'));
                         });

// Over many seeded islands each band of levels holds exactly its three kinds.
TEST(MonsterKindBandsTest, EachBandHoldsItsThreeKinds) {
  struct Band {
    int level;
    std::vector<int> kinds;
  };
  // Kinds are listed by number, 9 being the boss. The windows slide by one from band to band, for
  // example 0 to 2 at level 25 and 1 to 3 at level 26, while 501 opens all nine ordinary kinds but
  // not the boss.
  const Band bands[] = {{0, {0, 1, 2}},   {25, {0, 1, 2}},  {26, {1, 2, 3}},  {51, {2, 3, 4}},
                        {99, {3, 4, 5}},  {101, {4, 5, 6}}, {199, {5, 6, 7}}, {500, {9}},
                        {350, {6, 7, 8}}, {501, {0, 1, 2, 3, 4, 5, 6, 7, 8}}};
  MonsterStage stage;
  for (const Band& band : bands) {
    std::vector<int> seen(Monster::kKindCount, 0);
    // Nothing is queued here, so the draws come from the generator itself. With 400 monsters, an
    // evenly drawn kind out of nine is missed with a chance of (8/9)^400, which is practically
    // nil.
    for (int i = 0; i < 400; ++i) {
      Monster* monster = Monster::create(stage.island, band.level, stage.rt.services());
      ASSERT_NE(monster, nullptr);
      ++seen[monster->monsterKind];
    }
    for (int kind = 0; kind < Monster::kKindCount; ++kind) {
      // Checks both directions: a kind of the band must turn up at least once, and a kind outside
      // it must not turn up at all.
      bool expected = std::find(band.kinds.begin(), band.kinds.end(), kind) != band.kinds.end();
      EXPECT_EQ(seen[kind] > 0, expected) << "level " << band.level << " kind " << kind << " seen " << seen[kind];
    }
  }
}

// --- statistics ----------------------------------------------------------------------------------

namespace {

struct StatsCase {
  const char* name;
  int level;
  std::vector<long> draws;
  int expectedKind;
  // The first two numbers select the store key and the third is the level owned; {4, 2, 1} is
  // level 1 of item 2 on tab 4.
  std::vector<std::array<int, 3>> upgrades;  // tab, item, level
  int curseId;
  float maxHealth, damage, attackDelay;
};

void PrintTo(const StatsCase& c, std::ostream* os) { *os << c.name; }

class MonsterStatsTest : public ::testing::TestWithParam<StatsCase> {};

// Pairs of rows isolate one effect. Item 2 of tab 4 lengthens the Bat's delay by a tenth, 0.45 to
// 0.495, and Curse1 takes a tenth off the Skeleton's health, 38 to 34.2. Curse4 turns the Eye's 17
// health into 21.25 and its 6.5 damage into 4.875. Damage is not clamped at zero: SpiderBelowZero
// expects -1.
const StatsCase kStatsCases[] = {
    {"SkeletonIsland37", 37, {0, 0}, Monster::kSkeleton, {}, 0, 38, 13, 1.0f},
    {"BossIsland300", 300, {0}, Monster::kBoss, {}, 0, 850, 50, 1.0f},
    {"BatIsland0", 0, {0, 0}, Monster::kBat, {}, 0, 15, 5, 0.45f},
    {"BatSlowedByUpgrade", 0, {0, 0}, Monster::kBat, {{4, 2, 1}}, 0, 15, 5, 0.495f},
    {"EyeWeakenedByUpgrade", 0, {2, 0}, Monster::kEye, {{4, 3, 1}}, 0, 15.3f, 6.5f, 0.5f},
    // Enough levels of the damage upgrade leave a monster that deals nothing or less.
    {"SkeletonToothless", 0, {1, 0}, Monster::kSkeleton, {{4, 6, 10}}, 0, 20, 0, 1.0f},
    {"SpiderBelowZero", 30, {2, 0}, Monster::kSpider, {{4, 6, 15}}, 0, 35, -1, 1.0f},
    {"SoldierIsland60", 60, {2, 1}, Monster::kSoldier, {}, 0, 55, 16, 0.7f},
    {"TigerWithBothUpgrades", 90, {2, 0}, Monster::kTiger, {{4, 2, 1}, {4, 3, 1}, {4, 6, 2}}, 0, 87.75f, 18.7f, 1.1f},
    {"PirateIsland120", 120, {2, 0}, Monster::kPirate, {}, 0, 84, 22, 0.6f},
    {"NinjaIsland160", 160, {2, 0}, Monster::kNinja, {}, 0, 100, 26, 0.55f},
    {"CaptainIsland250", 250, {2, 0}, Monster::kCaptain, {}, 0, 188.5f, 47.25f, 0.8f},
    // The day's curse or gift.
    {"Curse1", 37, {0, 0}, Monster::kSkeleton, {}, 1, 34.2f, 13, 1.0f},
    {"Curse2", 37, {0, 0}, Monster::kSkeleton, {}, 2, 38, 11.7f, 1.0f},
    {"Curse3", 37, {0, 0}, Monster::kSkeleton, {}, 3, 38, 13, 1.1f},
    {"Curse4Eye", 0, {2, 0}, Monster::kEye, {}, 4, 21.25f, 4.875f, 0.5f},
    {"Curse5", 37, {0, 0}, Monster::kSkeleton, {}, 5, 28.5f, 16.25f, 1.0f},
    {"Curse6", 37, {0, 0}, Monster::kSkeleton, {}, 6, 38, 9.75f, 0.75f},
    {"Curse7", 37, {0, 0}, Monster::kSkeleton, {}, 7, 38, 16.25f, 1.25f},
    {"Curse8", 37, {0, 0}, Monster::kSkeleton, {}, 8, 47.5f, 13, 1.25f},
    {"Curse9", 37, {0, 0}, Monster::kSkeleton, {}, 9, 28.5f, 13, 0.75f},
    {"Curse11Captain", 250, {2, 0}, Monster::kCaptain, {}, 11, 169.65f, 42.525f, 0.88f},
    {"Curse10ChangesNothing", 37, {0, 0}, Monster::kSkeleton, {}, 10, 38, 13, 1.0f},
    {"Curse15ChangesNothing", 37, {0, 0}, Monster::kSkeleton, {}, 15, 38, 13, 1.0f},
    {"Curse21IsTheHerosOnly", 37, {0, 0}, Monster::kSkeleton, {}, 21, 38, 13, 1.0f},
    // Curse 30 is for bosses only.
    {"Curse30LeavesSkeletonAlone", 37, {0, 0}, Monster::kSkeleton, {}, 30, 38, 13, 1.0f},
    {"Curse30LeavesBatAlone", 0, {0, 0}, Monster::kBat, {{4, 2, 1}}, 30, 15, 5, 0.495f},
    {"Curse30Boss", 300, {0}, Monster::kBoss, {}, 30, 637.5f, 37.5f, 1.25f},
};

}  // namespace

TEST_P(MonsterStatsTest, FromLevelKindUpgradesAndCurse) {
  const StatsCase& c = GetParam();
  MonsterStage stage;
  for (const auto& u : c.upgrades) stage.own(u[0], u[1], u[2]);
  // Upgrades and curse are in the store before the monster is made, as the statistics are worked
  // out during creation.
  stage.setCurse(c.curseId);
  Monster* monster = stage.makeMonster(c.level, c.draws);
  ASSERT_NE(monster, nullptr);
  ASSERT_EQ(monster->monsterKind, c.expectedKind);
  EXPECT_FLOAT_EQ(monster->maxHealth, c.maxHealth);
  // A new monster starts at full health, after upgrades and curse have been applied to the
  // maximum.
  EXPECT_FLOAT_EQ(monster->health, c.maxHealth);
  EXPECT_FLOAT_EQ(monster->damage, c.damage);
  EXPECT_FLOAT_EQ(monster->attackDelay, c.attackDelay);
  EXPECT_FALSE(monster->isDead);
}

INSTANTIATE_TEST_SUITE_P(Table, MonsterStatsTest, ::testing::ValuesIn(kStatsCases),
                         [](const ::testing::TestParamInfo<StatsCase>& info) { return info.param.name; });

// Monsters of one run share what they read from the save until it changes: a save changed between
// two monsters (an upgrade bought, the day's curse rolled, the save put back as it was) counts for the
// next one made, in the same store and in another store of the same values.
TEST(MonsterStatsTest, AChangedSaveCountsForTheNextMonster) {
  {
    MonsterStage stage;
    // The level and draws stay the same for each call, so any difference between the monsters
    // comes from the save alone.
    auto skeleton = [&stage] { return stage.makeMonster(37, {0, 0}); };
    Monster* plain = skeleton();
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->maxHealth, 38);
    EXPECT_FLOAT_EQ(plain->damage, 13);

    stage.own(4, 3, 1);  // the weakness curse upgrade: a tenth of the health off
    stage.setCurse(1);
    Monster* changed = skeleton();
    ASSERT_NE(changed, nullptr);
    // Both reductions multiply: 38 * 0.9 for the curse gives 34.2, and another 0.9 for the upgrade
    // gives 30.78.
    EXPECT_FLOAT_EQ(changed->maxHealth, 34.2f * 0.9f);

    // Putting both values back must restore 38 and 13; figures kept from the changed save would
    // still give 30.78 health.
    stage.own(4, 3, 0);
    stage.setCurse(0);
    Monster* again = skeleton();
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->maxHealth, 38);
    EXPECT_FLOAT_EQ(again->damage, 13);
  }
  MonsterStage other;
  // This store has the upgrade but no curse, so 34.2 is expected. Values carried over from the
  // first stage, which ended without the upgrade, would give 38.
  other.own(4, 3, 1);
  Monster* elsewhere = other.makeMonster(37, {0, 0});
  ASSERT_NE(elsewhere, nullptr);
  EXPECT_FLOAT_EQ(elsewhere->maxHealth, 38 * 0.9f);
}

// --- placement ------------------------------------------------------------------------------------

namespace {

struct PlacementCase {
  const char* name;
  int level;
  std::vector<long> draws;
  float standingHeightShare;  // of the island's height
  float widthShare;           // of the island's width
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class MonsterPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The boss is one and a half times as wide as the others: 0.45 * 1.5 = 0.675 of the island.
const PlacementCase kPlacementCases[] = {
    {"SkeletonOnTheTopEdge", 37, {0, 0}, 1.0f, 0.45f},
    {"SpiderLower", 30, {2, 0}, 0.8f, 0.45f},
    {"BossLarger", 100, {0}, 1.0f, 0.675f},
};

}  // namespace

TEST_P(MonsterPlacementTest, StandsOnItsIslandWithTheBarOverItsHead) {
  const PlacementCase& c = GetParam();
  MonsterStage stage;
  Monster* monster = stage.makeMonster(c.level, c.draws);
  ASSERT_NE(monster, nullptr);
  const eng::Size islandSize = stage.island->getContentSize();
  const eng::Size own = monster->getContentSize();
  EXPECT_EQ(monster->island, stage.island);
  EXPECT_FLOAT_EQ(monster->getPositionX(), 0.5f * islandSize.width);
  EXPECT_FLOAT_EQ(monster->getPositionY(), c.standingHeightShare * islandSize.height);
  // The bounding box includes the monster's scale, while its content size does not. The bar's
  // position below is therefore measured against the unscaled size, in the monster's own
  // coordinates.
  EXPECT_NEAR(monster->getBoundingBox().size.width, c.widthShare * islandSize.width, 1e-3);

  ASSERT_NE(monster->healthBar, nullptr);
  EXPECT_EQ(monster->healthBar->getParent(), monster);
  EXPECT_EQ(monster->healthBar->getLocalZOrder(), 200);
  EXPECT_EQ(monster->healthBar->barKind, game::DProgressBar::kMonsterHealth);
  EXPECT_FLOAT_EQ(monster->healthBar->getPositionX(), 0.5f * own.width);
  EXPECT_FLOAT_EQ(monster->healthBar->getPositionY(), 1.2f * own.height);
  EXPECT_FLOAT_EQ(monster->healthBar->fillBar->getPercentage(), 100);
}

INSTANTIATE_TEST_SUITE_P(Table, MonsterPlacementTest, ::testing::ValuesIn(kPlacementCases),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// The asset root does not exist, so the island is a plain node given a size by hand instead of a
// Tile.png sprite. Creation must return null and log exactly one line about it.
TEST(MonsterCreateTest, MissingPictureGivesNoMonster) {
  eng::HeadlessRuntime::Options options = gameRuntimeOptions();
  options.assetRoot = "/nonexistent-asset-root";
  eng::HeadlessRuntime rt(options);
  eng::Node* island = eng::Node::create();
  island->setContentSize(eng::Size(256, 256));
  EXPECT_EQ(Monster::create(island, 37, game::GameServices(rt.director().services())), nullptr);
  EXPECT_EQ(rt.log.count("has no monster"), 1u);
}

// --- damage intake -------------------------------------------------------------------------------

namespace {

struct BlowCase {
  const char* name;
  std::vector<float> blows;  // against a Skeleton of island 37: 38 health
  float expectedHealth;
  bool expectedDead;
  const char* expectedBarText;
};

void PrintTo(const BlowCase& c, std::ostream* os) { *os << c.name; }

class MonsterBlowTest : public ::testing::TestWithParam<BlowCase> {};

// The bar's number drops the fraction, so 12.7 shows as 12. A remainder of 0.5 counts as dead and
// is set to 0, while 1 is still alive. A negative blow heals: 38 - 10 + 50 would be 78 and is
// capped at 38.
const BlowCase kBlowCases[] = {
    {"NoRandomFactorNoMinimum", {0.25f}, 37.75f, false, "37"},
    {"PartOfAPoint", {25.3f}, 12.7f, false, "12"},
    {"OneLeftIsAlive", {37}, 1, false, "1"},
    {"HalfLeftIsDead", {37.5f}, 0, true, "0"},
    {"OverkillStopsAtZero", {30, 100}, 0, true, "0"},
    {"HealingIsCappedAtTheMaximum", {10, -50}, 38, false, "38"},
};

}  // namespace

TEST_P(MonsterBlowTest, HealthIsClampedAndTheBarFollows) {
  const BlowCase& c = GetParam();
  MonsterStage stage;
  Monster* monster = stage.makeMonster(37, {0, 0});
  ASSERT_NE(monster, nullptr);
  for (float blow : c.blows) monster->dealDamage(blow);
  EXPECT_FLOAT_EQ(monster->health, c.expectedHealth);
  EXPECT_EQ(monster->isDead, c.expectedDead);
  EXPECT_EQ(monster->healthBar->valueLabel->getString(), c.expectedBarText);
  // The fill follows the exact health and not the truncated number: 12.7 of 38 is about 33.4
  // percent, where the label's 12 would give 31.6.
  EXPECT_NEAR(monster->healthBar->fillBar->getPercentage(), c.expectedHealth / 38 * 100, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, MonsterBlowTest, ::testing::ValuesIn(kBlowCases),
                         [](const ::testing::TestParamInfo<BlowCase>& info) { return info.param.name; });

TEST(MonsterDeathTest, MonsterAndItsWholeBarFadeOutInAQuarterSecondAndStay) {
  MonsterStage stage;
  Monster* monster = stage.makeMonster(37, {0, 0});
  ASSERT_NE(monster, nullptr);
  monster->dealDamage(40);
  monster->dealDamage(5);  // a second blow on the dead monster starts no second fade
  // The monster and its bar each run their own fade, so each is checked for exactly one action
  // after the second blow.
  EXPECT_EQ(monster->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(monster->healthBar->getNumberOfRunningActions(), 1u);
  // Seven of the fade's fifteen frames leave the monster partly visible, which rules out an
  // instant disappearance.
  stage.rt.frames(7);
  EXPECT_GT(monster->getOpacity(), 0);
  stage.rt.frames(8);  // 0.25 s
  EXPECT_EQ(monster->getOpacity(), 0);
  EXPECT_EQ(monster->healthBar->getOpacity(), 0);
  EXPECT_TRUE(monster->healthBar->isCascadeOpacityEnabled()) << "the fill and the number fade with the frame";
  EXPECT_EQ(monster->getParent(), stage.island) << "the dead monster waits on its island";
  EXPECT_TRUE(monster->isDead);
}

// --- presentation --------------------------------------------------------------------------------

namespace {

struct TextCase {
  const char* name;
  int level;
  std::vector<long> draws;
  float fontShareOfIslandHeight;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class MonsterTextTest : public ::testing::TestWithParam<TextCase> {};

const TextCase kTextCases[] = {
    {"Ordinary", 37, {0, 0}, 0.5f},
    {"BossSmallerToMatchItsScale", 200, {0}, 0.25f},
};

}  // namespace

TEST_P(MonsterTextTest, FloatingTextHopsDriftsAndVanishesAfterHalfASecond) {
  const TextCase& c = GetParam();
  MonsterStage stage;
  Monster* monster = stage.makeMonster(c.level, c.draws);
  ASSERT_NE(monster, nullptr);
  // Queued only after creation has used up the case's draws, so this 0 goes to the text. It yields
  // the leftmost drift, 0.3 of the island's width.
  stage.rt.random.push({0});  // drift to the far left
  monster->createInGameTextLabel("13", eng::Color3B{255, 255, 0});
  auto texts = MonsterStage::texts(monster);
  ASSERT_EQ(texts.size(), 1u);
  eng::Label* text = texts[0];
  // Keeps the label alive once the monster drops it, as its parent and position are still read
  // after that; the release at the end balances this.
  text->retain();
  const eng::Size islandSize = stage.island->getContentSize();
  const eng::Size own = monster->getContentSize();
  EXPECT_EQ(text->getString(), "13");
  EXPECT_EQ(text->getColor(), (eng::Color3B{255, 255, 0}));
  EXPECT_EQ(text->getLocalZOrder(), 500);
  EXPECT_FLOAT_EQ(text->getFontSize(), c.fontShareOfIslandHeight * islandSize.height);
  EXPECT_FLOAT_EQ(text->getPositionX(), own.width / 2);
  EXPECT_FLOAT_EQ(text->getPositionY(), own.height / 2);
  // Six frames, 0.1 s, bring the text to the top of its hop. After 23 more it is still attached,
  // and the thirtieth frame, at 0.5 s, removes it.
  stage.rt.frames(6);
  EXPECT_NEAR(text->getPositionY(), own.height / 2 + islandSize.height / 32, 0.01);
  stage.rt.frames(23);
  EXPECT_EQ(text->getParent(), monster);
  stage.rt.frames(1);
  EXPECT_EQ(text->getParent(), nullptr);
  EXPECT_NEAR(text->getPositionX(), own.width / 2 - 0.3f * islandSize.width, 0.01);
  text->release();
}

INSTANTIATE_TEST_SUITE_P(Table, MonsterTextTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(MonsterAnimationTest, AttackDipsAndComesBackInATenthOfASecond) {
  MonsterStage stage;
  Monster* monster = stage.makeMonster(37, {0, 0});
  ASSERT_NE(monster, nullptr);
  const float startY = monster->getPositionY();
  const float H = stage.island->getContentSize().height;
  monster->performAttackAnimations();
  // Three frames reach the lowest point, a 32nd of the island's height down, and three more return
  // the monster to where it stood, so repeated attacks do not shift it.
  stage.rt.frames(3);
  EXPECT_NEAR(monster->getPositionY(), startY - H / 32, 0.01);
  stage.rt.frames(3);
  EXPECT_NEAR(monster->getPositionY(), startY, 0.01);
}
