/*
 * Checks the upgrade shop's texts, prices, caps and unlock levels for fifty entries, ten on each
 * of five tabs, against a table of literal values. A test stores a level, builds the shop entry
 * from it and reads what the entry shows. Further tests cover levels between the table's columns,
 * the largest int as a level, entry numbers out of range, and stored levels above a cap, which the
 * shop and a run must both treat as the cap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hub/ShopTable.h"
#include "game/hub/ShopTableItem.h"
#include "game/hub/UpgradeCatalogue.h"
#include "game/shell/StoreKeys.h"
#include "hub/HubPanelStage.h"
#include "run/RunFixture.h"

using namespace game;

namespace {

// Entries with cap 1 are already at their cap at level 1, so the table needs this as an ordinary
// level-1 price.
constexpr int kCapped = kUpgradeCappedPrice;

// What the shop shows for one entry at levels 0 and 1, and at its cap (capLevel 0: no cap).
struct CatalogueCase {
  int tab;
  // Counts from 1 to 10 within a tab, while tabs count from 0, so arrays indexed by entry use item
  // - 1.
  int item;
  const char* name;
  const char* atLevel0;
  int priceAtLevel0;
  const char* atLevel1;
  int priceAtLevel1;
  int capLevel;
  // Null when capLevel is 0, so check capLevel before reading it.
  const char* atCap;
};

// Coin prices grow by a fifth of the base per level: Might costs 100, then 100 + 20 = 120. Gem
// prices grow by one: Adventurer costs 5, then 6. A text at level n shows the effect at n and at n
// + 1, so Might reads 10 -> 11 at level 0 and 11 -> 12 at level 1. Entries with cap 1 have no
// number to raise and keep the same text at both levels.
const std::vector<CatalogueCase>& catalogueCases() {
  static const std::vector<CatalogueCase> cases{
      {0, 1, "Body blessing", "Increase all heroes maximum health 100 -> 110", 100,
       "Increase all heroes maximum health 110 -> 120", 120, 0, nullptr},
      {0, 2, "Might", "Increase all heroes damage 10 -> 11", 100, "Increase all heroes damage 11 -> 12", 120, 0,
       nullptr},
      {0, 3, "Death whisper", "Increase all heroes critical damage 100 % -> 105 %", 150,
       "Increase all heroes critical damage 105 % -> 110 %", 180, 0, nullptr},
      {0, 4, "Explorer", "Increase diamonds appear rate 1.00 -> 1.05", 200,
       "Increase diamonds appear rate 1.05 -> 1.10", 240, 100,
       "Diamonds appear rate is increased to 6 % for all heroes"},
      {0, 5, "Predator", "Increase all heroes critical hit chance 2.0 % -> 2.2 %", 250,
       "Increase all heroes critical hit chance 2.2 % -> 2.4 %", 300, 100,
       "All heroes critical hit chance increased to 22 %"},
      {0, 6, "Mind blessing", "Increase all heroes maximum mana 100 -> 101", 300,
       "Increase all heroes maximum mana 101 -> 102", 360, 0, nullptr},
      {0, 7, "Bat spirit", "All heroes restore 0 -> 1 health after killing enemy", 300,
       "All heroes restore 1 -> 2 health after killing enemy", 360, 0, nullptr},
      {0, 8, "Treasure hunter", "All heroes gain increased gold value 100 % -> 105 %", 500,
       "All heroes gain increased gold value 105 % -> 110 %", 600, 0, nullptr},
      {0, 9, "Body essence", "Increase potions effectiveness 100 % -> 101 %", 750,
       "Increase potions effectiveness 101 % -> 102 %", 900, 100, "Potion effectiveness increased to 200 %"},
      {0, 10, "Wind haste", "Increase all heroes attack speed 0 % -> 1 %", 900,
       "Increase all heroes attack speed 1 % -> 2 %", 1080, 100, "All heroes attack speed increased by 100 %"},

      {1, 1, "Nature templar", "Regenerate 0.00 -> 0.15 health every second", 100,
       "Regenerate 0.15 -> 0.30 health every second", 120, 0, nullptr},
      {1, 2, "Master of combat", "Increase Bounty strike damage 25 % -> 27 %", 100,
       "Increase Bounty strike damage 27 % -> 29 %", 120, 0, nullptr},
      {1, 3, "Legend", "While vitalyze damage reduction is active deal 0 -> 2 additional damage to bosses", 150,
       "While vitalyze damage reduction is active deal 2 -> 4 additional damage to bosses", 180, 0, nullptr},
      {1, 4, "Iron shield", "Deflected attack deals additional 0 -> 2 damage", 200,
       "Deflected attack deals additional 2 -> 4 damage", 240, 0, nullptr},
      {1, 5, "Hero", "While above 75 % health knight attacks deal 25 % more damage", 1000,
       "While above 75 % health knight attacks deal 25 % more damage", kCapped, 1,
       "While above 75 % health knight attacks deal 25 % more damage"},
      {1, 6, "Shield of faith", "Increase damage reduction 25 % -> 26 %", 300,
       "Increase damage reduction 26 % -> 27 %", 360, 10, "Damage reduction increased to 35 %"},
      {1, 7, "Striking master", "Reduce bounty strike mana cost 15 -> 14", 300,
       "Reduce bounty strike mana cost 14 -> 13", 360, 10, "Bounty strike cost reduced to 5"},
      {1, 8, "Ancient healing", "Increase vitalyze health restoration 10 % -> 11 %", 500,
       "Increase vitalyze health restoration 11 % -> 12 %", 600, 10, "Vitalyze restore 20 % of maximum health"},
      {1, 9, "Shield master", "Reduce deflect attack mana cost 20 -> 19", 750,
       "Reduce deflect attack mana cost 19 -> 18", 900, 10, "Deflect attack cost reduced to 10"},
      {1, 10, "Ancient protection", "While above 75 % health regenerate 2 % of maximum health every second", 10000,
       "While above 75 % health regenerate 2 % of maximum health every second", kCapped, 1,
       "While above 75 % health regenerate 2 % of maximum health every second"},

      {2, 1, "Nature magic", "After casting skill restore 0 -> 1 health", 100,
       "After casting skill restore 1 -> 2 health", 120, 0, nullptr},
      {2, 2, "Prominence", "Increase fire blast damage 100 % -> 102 %", 100,
       "Increase fire blast damage 102 % -> 104 %", 120, 0, nullptr},
      {2, 3, "Greater heal", "Heal restores additional 0 -> 2 healths", 150,
       "Heal restores additional 2 -> 4 healths", 180, 0, nullptr},
      {2, 4, "Improved telekinesis", "All items picked with telekinesis has their gold value increased 100 -> 102",
       200, "All items picked with telekinesis has their gold value increased 102 -> 104", 240, 0, nullptr},
      {2, 5, "Mana addict", "While mana is full regenerate 2 % of maximum health every second", 1000,
       "While mana is full regenerate 2 % of maximum health every second", kCapped, 1,
       "While mana is full regenerate 2 % of maximum health every second"},
      {2, 6, "Nature wisdom", "Increase mana regeneration 1.0 -> 1.1", 300, "Increase mana regeneration 1.1 -> 1.2",
       360, 10, "Mana regeneration increased to 2 mana per second"},
      // A cap without a final text: the formatted description stays.
      {2, 7, "Fire blaze", "Fire blast deal additional 0 -> 2 damage", 300,
       "Fire blast deal additional 2 -> 4 damage", 360, 10, "Fire blast deal additional 20 -> 22 damage"},
      {2, 8, "Elemental heal", "Reduce heal mana cost 25 -> 24", 500, "Reduce heal mana cost 24 -> 23", 600, 10,
       "After castin heal reduce all incoming damage by 10 % for 10 seconds"},
      {2, 9, "Alchemist", "Gain additional 0 -> 3 gold after picking item with telekinesis", 750,
       "Gain additional 3 -> 6 gold after picking item with telekinesis", 900, 10,
       "Gain additional 30 gold for every items picked with telekinesis"},
      {2, 10, "Lucky magic", "After casting magic gain amount of gold equal to a mana spend", 10000,
       "After casting magic gain amount of gold equal to a mana spend", kCapped, 1,
       "After casting magic gain amount of gold equal to a mana spend"},

      {3, 1, "Final frenzy", "Increase frenzy damage 25 % -> 26 %", 100, "Increase frenzy damage 26 % -> 27 %", 120,
       0, nullptr},
      {3, 2, "Sacred slash", "Increase healing slash health restoration 100 % -> 102 %", 100,
       "Increase healing slash health restoration 102 % -> 104 %", 120, 0, nullptr},
      {3, 3, "Gold essence", "Gain amount of coins equal to a 0 % -> 10 % health sacrificed", 150,
       "Gain amount of coins equal to a 10 % -> 20 % health sacrificed", 180, 0, nullptr},
      {3, 4, "Spirit of dire wolf", "While wolf spirit active on hit restore 0 -> 2 health", 200,
       "While wolf spirit active on hit restore 2 -> 4 health", 240, 0, nullptr},
      {3, 5, "Anger", "After killing enemy next attack deal 25 % increased damage", 1000,
       "After killing enemy next attack deal 25 % increased damage", kCapped, 1,
       "After killing enemy next attack deal 25 % increased damage"},
      {3, 6, "Guts", "Frenzy effect applies from 25 % -> 26 % of maximum health", 300,
       "Frenzy effect applies from 26 % -> 27 % of maximum health", 360, 10,
       "Frenzy effect applies from 35 % of maximum health"},
      {3, 7, "Holy mastery", "Reduce healing slash mana cost 20 -> 19", 300, "Reduce healing slash mana cost 19 -> 18",
       360, 10, "Healing slash cost reduced to 10"},
      {3, 8, "Mana well", "Body to mind restore 20 -> 21 mana", 500, "Body to mind restore 21 -> 22 mana", 600, 10,
       "Body to mind restores 30 mana"},
      {3, 9, "Feral wolf spirit", "Animal spirit increase attack speed by 20 % -> 22 %", 750,
       "Animal spirit increase attack speed by 22 % -> 24 %", 900, 10, "Animal spirit increase attack speed by 40 %"},
      {3, 10, "Killing slash", "If monster is below 50 % health increase damage by 25 %", 10000,
       "If monster is below 50 % health increase damage by 25 %", kCapped, 1,
       "If monster is below 50 % health increase damage by 25 %"},

      {4, 1, "Adventurer", "Set starting dungeon level to 0 -> 10", 5, "Set starting dungeon level to 10 -> 20", 6, 0,
       nullptr},
      {4, 2, "Aging curse", "Decrease all monsters attack speed by 10 %", 10,
       "Decrease all monsters attack speed by 10 %", kCapped, 1, "Decrease all monsters attack speed by 10 %"},
      {4, 3, "Weakness curse", "Decrease monsters maximum health by 10 %", 15,
       "Decrease monsters maximum health by 10 %", kCapped, 1, "Decrease monsters maximum health by 10 %"},
      {4, 4, "Bounty hunter", "Increase monsters gold drop amount by 50 %", 20,
       "Increase monsters gold drop amount by 50 %", kCapped, 1, "Increase monsters gold drop amount by 50 %"},
      {4, 5, "Poison immunity", "Give all heroes poison immunity", 25, "Give all heroes poison immunity", kCapped, 1,
       "Give all heroes poison immunity"},
      {4, 6, "Eternal curse", "Decrease all monsters damage by 0 -> 1", 10, "Decrease all monsters damage by 1 -> 2",
       11, 0, nullptr},
      {4, 7, "Potion expertise", "Increase potions effectiveness by 50 %", 30,
       "Increase potions effectiveness by 50 %", kCapped, 1, "Increase potions effectiveness by 50 %"},
      {4, 8, "Doom slayer", "Killing boss gives 1 diamond", 35, "Killing boss gives 1 diamond", kCapped, 1,
       "Killing boss gives 1 diamond"},
      {4, 9, "Trap detector", "Traps do not deal damage", 40, "Traps do not deal damage", kCapped, 1,
       "Traps do not deal damage"},
      {4, 10, "Explorer", "Gain 2 diamonds instead of 1", 50, "Gain 2 diamonds instead of 1", kCapped, 1,
       "Gain 2 diamonds instead of 1"},
  };
  return cases;
}

// The shop's entries are built on a panel over a stand-in hub, each after its stored level is set.
class UpgradeCatalogueTest : public ::testing::Test {
 protected:
  // A failed assertion here is fatal and GoogleTest then skips the test body, so the tests use
  // table without checking it again.
  void SetUp() override {
    table = ShopTable::create(stage.layer, 0);
    ASSERT_NE(table, nullptr);
  }
  // The level must be stored first, because the entry takes its level from the store as it is
  // created. The default best of 500 is the highest requirement of any entry, so tests that do not
  // deal with locking get an unlocked one.
  ShopTableItem* entryAt(int tab, int item, int level, int best = 500) {
    stage.rt.store.setInteger(upgradeKey(tab, item), level);
    return ShopTableItem::create(table, eng::Vec2(0, 0), tab, item, best);
  }

  HubPanelStage stage;
  ShopTable* table = nullptr;
};

}  // namespace

// The entries as the shop builds them, with each one's stored level set first.
TEST_F(UpgradeCatalogueTest, EveryEntryAtLevelsZeroOneAndItsCap) {
  // The loop checks only the rows it finds, so without this count a dropped row would go
  // unnoticed.
  ASSERT_EQ(catalogueCases().size(), 50u);
  // The name hides the fixture's method, so the call inside needs this->; without it the name
  // would mean the lambda still being defined, which does not compile.
  auto entryAt = [&](const CatalogueCase& c, int level, int best) { return this->entryAt(c.tab, c.item, level, best); };
  // Best level needed for entries 1 to 10, the same on each tab: entry 4 needs 50, entries 6 and 7
  // both need 150.
  const int requiredLevels[] = {0, 0, 10, 50, 100, 150, 150, 200, 300, 500};
  for (const CatalogueCase& c : catalogueCases()) {
    SCOPED_TRACE("tab " + std::to_string(c.tab) + " entry " + std::to_string(c.item));
    const UpgradeEntry& entry = upgradeEntry(c.tab, c.item);
    EXPECT_EQ(entry.currency, c.tab == 4 ? UpgradeCurrency::Gems : UpgradeCurrency::Coins);

    ShopTableItem* level0 = entryAt(c, 0, 500);
    ASSERT_NE(level0, nullptr);
    EXPECT_EQ(level0->upgradeName, c.name);
    EXPECT_EQ(level0->upgradeDescription, c.atLevel0);
    EXPECT_EQ(level0->upgradePrice, c.priceAtLevel0);
    // An entry without a cap reports -1, while the table writes 0 for it.
    EXPECT_EQ(level0->maxLevel, c.capLevel == 0 ? -1 : c.capLevel);
    EXPECT_FALSE(level0->isLocked());

    // This overwrites level 0 under the same key, so a new entry is built to pick it up; level0 is
    // kept for the requirement checks below.
    ShopTableItem* level1 = entryAt(c, 1, 500);
    EXPECT_EQ(level1->upgradeLevel, 1);
    EXPECT_EQ(level1->upgradeDescription, c.atLevel1);
    EXPECT_EQ(level1->upgradePrice, c.priceAtLevel1);

    // Uncapped rows have no text to compare here. At the cap the price gives way to the capped one
    // and, where the entry has a final text, the arrow goes too: Shield of faith at level 10 reads
    // 35 %, from 25 + 10.
    if (c.capLevel > 0) {
      ShopTableItem* atCap = entryAt(c, c.capLevel, 500);
      EXPECT_EQ(atCap->upgradeDescription, c.atCap);
      EXPECT_EQ(atCap->upgradePrice, kUpgradeCappedPrice);
      EXPECT_TRUE(atCap->isAtCap());
    }

    // One level short of the entry's requirement it is locked, at it not.
    const int required = requiredLevels[c.item - 1];
    EXPECT_EQ(level0->requiredLevel, required);
    // Entries 1 and 2 require 0, so there is no lower best level to try. For entry 10 the two
    // sides are 499, locked, and 500, open.
    if (required > 0) {
      EXPECT_TRUE(entryAt(c, 0, required - 1)->isLocked());
    }
    EXPECT_FALSE(entryAt(c, 0, required)->isLocked());
  }
}

// Many rows sit on the last level before a cap, where the text must still show a step and the
// price must not yet be the capped one. Bounty strike's cost at level 9 goes from 15 - 9 = 6 to 5,
// for 300 + 60 * 9 = 840 coins. The diamond rate at level 99 goes from 1.00 + 0.05 * 99 = 5.95 to
// 6.00. The level 1000 row shows an uncapped entry still growing in a straight line: 25 + 2 * 1000
// = 2025.
TEST_F(UpgradeCatalogueTest, PricesAndTextsBetweenTheEnds) {
  struct Case {
    int tab, item, level;
    const char* description;  // null: not checked
    int price;
  };
  const Case cases[] = {
      {0, 1, 3, "Increase all heroes maximum health 130 -> 140", 160},
      {1, 7, 9, "Reduce bounty strike mana cost 6 -> 5", 300 + 60 * 9},
      {0, 9, 99, "Increase potions effectiveness 199 % -> 200 %", 750 + 150 * 99},
      {0, 4, 99, "Increase diamonds appear rate 5.95 -> 6.00", 200 + 40 * 99},
      {0, 5, 99, "Increase all heroes critical hit chance 21.8 % -> 22.0 %", 250 + 50 * 99},
      {1, 1, 7, "Regenerate 1.05 -> 1.20 health every second", 100 + 20 * 7},
      {2, 6, 9, "Increase mana regeneration 1.9 -> 2.0", 300 + 60 * 9},
      // A fifth of the base price a level, in whole coins; tab 1 entry 2 has no end.
      {1, 9, 2, nullptr, 1050},
      {1, 2, 2, nullptr, 140},
      {1, 2, 1000, "Increase Bounty strike damage 2025 % -> 2027 %", 100 + 20 * 1000},
      // One gem more a level.
      {4, 1, 2, "Set starting dungeon level to 20 -> 30", 7},
      {4, 6, 40, nullptr, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("tab " + std::to_string(c.tab) + " entry " + std::to_string(c.item) + " level " +
                 std::to_string(c.level));
    ShopTableItem* item = entryAt(c.tab, c.item, c.level);
    if (c.description) {
      EXPECT_EQ(item->upgradeDescription, c.description);
    }
    EXPECT_EQ(item->upgradePrice, c.price);
  }
}

// The lookup takes only the entry number, so tabs cannot differ, and it needs neither a stage nor
// a stored level.
TEST(UpgradeCatalogueTableTest, RequiredLevelsAreTheSameOnEveryTab) {
  const int expected[] = {0, 0, 10, 50, 100, 150, 150, 200, 300, 500};
  for (int item = 1; item <= 10; ++item) EXPECT_EQ(upgradeRequiredLevel(item), expected[item - 1]) << item;
}

TEST_F(UpgradeCatalogueTest, AHugeStoredLevelNeitherOverflowsNorWraps) {
  // A broken save may hold any level: texts and prices saturate instead of wrapping negative.
  const int huge = 2147483647;
  // Health is 100 + 10 * level, which no int can hold at this level or the next, so both ends of
  // the arrow show the maximum.
  EXPECT_EQ(entryAt(0, 1, huge)->upgradeDescription, "Increase all heroes maximum health 2147483647 -> 2147483647");
  // Here the product 20 * level leaves the range; in the gem price below, adding the base of 5 is
  // enough to do so.
  EXPECT_EQ(entryAt(1, 2, huge)->upgradePrice, 2147483647);
  EXPECT_EQ(entryAt(4, 1, huge)->upgradePrice, 2147483647);
  // This entry has no cap, so a cap cannot be what holds the level in place. One more would pass
  // the largest int.
  ShopTableItem* item = entryAt(4, 6, huge);
  item->upgrade();
  EXPECT_EQ(item->upgradeLevel, huge);
}

// Tabs run from 0 to 4 and entries from 1 to 10. Numbers just outside must still give an entry
// whose name and description can be read.
TEST(UpgradeCatalogueTableTest, OutOfRangeEntriesAreEmpty) {
  EXPECT_STREQ(upgradeEntry(5, 1).name, "");
  EXPECT_STREQ(upgradeEntry(0, 11).name, "");
  EXPECT_EQ(upgradeDescriptionAt(upgradeEntry(-1, 1), 0), "");
}

// A hand-edited save may hold a level above an entry's cap: the shop shows the cap and a run applies
// the cap, and both say so in the log.
TEST_F(UpgradeCatalogueTest, ALevelAboveTheCapCountsAsTheCapInTheShopAndInARun) {
  // The shop and the run must log the same words, so one string serves both counts. SS16.png
  // stands for tab 1 entry 6.
  const std::string line = "Upgrade SS16.png: the stored level 35 is above its cap 10 and counts as 10";
  ShopTableItem* item = entryAt(1, 6, 35);
  // The entry itself holds the lowered level, so its text and cap state follow from 10, not from
  // 35.
  EXPECT_EQ(item->upgradeLevel, 10);
  EXPECT_EQ(item->upgradeDescription, "Damage reduction increased to 35 %");
  EXPECT_TRUE(item->isAtCap());
  // An exact count also fails if building one entry reports the level twice.
  EXPECT_EQ(std::count(stage.rt.log.lines().begin(), stage.rt.log.lines().end(), line), 1);

  struct Case {
    int tab, item, stored;
    // A pointer to member lets one loop read a different hero stat for each row.
    float game::Hero::*stat;
    float expected;
  };
  // Damage reduction gains 0.01 per level on 0.25, so level 7 gives 0.32. Health gains 10 per
  // level on 100, so level 35 gives 450.
  const Case cases[] = {
      {1, 6, 35, &game::Hero::damageReduction, 0.35f},  // capped at 10: 0.25 + 0.10
      {1, 6, 7, &game::Hero::damageReduction, 0.32f},   // below the cap: as stored
      {0, 1, 35, &game::Hero::maxHealth, 450.0f},       // no cap: as stored
  };
  for (const Case& c : cases) {
    // Each row gets its own run, with the level stored from the start, so one row's upgrade cannot
    // reach the next.
    RunFixture run({{upgradeKey(c.tab, c.item), c.stored}});
    ASSERT_NE(run.scene, nullptr);
    EXPECT_FLOAT_EQ(run.scene->hero->*c.stat, c.expected) << upgradeKey(c.tab, c.item) << "=" << c.stored;
  }
  // Three levels above their caps at once: 35 over 10, 3 over 1 and 2 over 1. A cap-1 upgrade is
  // either owned or not, so a stored 3 or 2 must work just as 1 does.
  RunFixture run({{upgradeKey(1, 6), 35}, {upgradeKey(4, 5), 3}, {upgradeKey(4, 10), 2}});
  EXPECT_FALSE(run.scene->hero->canBePoisoned) << "a cap-1 upgrade stored as 3 is owned";
  makeIsland(run.scene->forwardIsland, game::kGemObject);
  run.tapIsland(run.scene->forwardIsland);
  // The pickup needs time after the tap, so the gem counts are read only after this wait.
  run.rt.advance(0.55);
  // With tab 4 entry 10 owned, one gem object is worth 2. The run's own count and the stored total
  // are separate numbers and must agree.
  EXPECT_EQ(run.scene->runGems, 2);
  EXPECT_EQ(run.stored(game::StoreKey::Gem), 2) << "the gem banked at pickup counts as the run does";
  // The run writes to its own log, so the shop's earlier line is not counted here; building the
  // run and picking up the gem must together report this level once.
  EXPECT_EQ(std::count(run.rt.log.lines().begin(), run.rt.log.lines().end(), line), 1);
  EXPECT_TRUE(run.logged("Upgrade SS45.png: the stored level 3 is above its cap 1 and counts as 1"));
}
