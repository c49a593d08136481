/*
 * Holds the table of shop upgrades and turns a level into a text, a price or the number a run
 * applies. A stored level is first limited by cappedUpgradeLevel(); the shop entry then passes it
 * to upgradeDescriptionAt() and upgradePriceAt(), while UpgradeLevels limits it further through
 * usableUpgradeLevel() and passes it to upgradeValueAt(). Rows are found by position, either from
 * tab and item or from the Upgrade value, so the order of the table matters as much as its
 * contents. Nothing here writes to the store.
 */
#include "game/hub/UpgradeCatalogue.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "engine/Director.h"
#include "engine/Services.h"
#include "game/shell/StoreKeys.h"

namespace game {

namespace {

using enum UpgradeText;
constexpr UpgradeCurrency kCoins = UpgradeCurrency::Coins;
constexpr UpgradeCurrency kGems = UpgradeCurrency::Gems;
// Marks a row without a cap. Such rows have no text for the cap either, since their level has no
// last step.
constexpr int kNone = kUpgradeNoCap;

// Each row: the upgrade, its shop name, how its text is made and the text; then the shown value's
// offset and slope, the cap, the text at the cap, the currency, the base price and what a run applies.
// clang-format off
constexpr std::array<UpgradeEntry, kUpgradeCount> kCatalogue{{
  // Tab 0: all heroes, coins.
  {Upgrade::BodyBlessing, "Body blessing", Integer, "Increase all heroes maximum health %d -> %d",
   100, 10, kNone, nullptr, kCoins, 100, kShown},
  {Upgrade::Might, "Might", Integer, "Increase all heroes damage %d -> %d",
   10, 1, kNone, nullptr, kCoins, 100, kShown},
  {Upgrade::DeathWhisper, "Death whisper", Integer, "Increase all heroes critical damage %d %% -> %d %%",
   100, 5, kNone, nullptr, kCoins, 150, applied(2, 0.05)},
  {Upgrade::Explorer, "Explorer", Real, "Increase diamonds appear rate %.2f -> %.2f",
   1.0, 0.05, 100, "Diamonds appear rate is increased to 6 % for all heroes", kCoins, 200, kShown},
  {Upgrade::Predator, "Predator", Real, "Increase all heroes critical hit chance %0.1f %% -> %0.1f %%",
   2.0, 0.2, 100, "All heroes critical hit chance increased to 22 %", kCoins, 250, applied(0.02, 0.002)},
  {Upgrade::MindBlessing, "Mind blessing", Integer, "Increase all heroes maximum mana %d -> %d",
   100, 1, kNone, nullptr, kCoins, 300, kShown},
  {Upgrade::BatSpirit, "Bat spirit", Integer, "All heroes restore %d -> %d health after killing enemy",
   0, 1, kNone, nullptr, kCoins, 300, kShown},
  {Upgrade::TreasureHunter, "Treasure hunter", Integer, "All heroes gain increased gold value %d %% -> %d %%",
   100, 5, kNone, nullptr, kCoins, 500, applied(1, 0.05)},
  {Upgrade::BodyEssence, "Body essence", Integer, "Increase potions effectiveness %d %% -> %d %%",
   100, 1, 100, "Potion effectiveness increased to 200 %", kCoins, 750, applied(0.5, 0.005)},
  {Upgrade::WindHaste, "Wind haste", Integer, "Increase all heroes attack speed %d %% -> %d %%",
   0, 1, 100, "All heroes attack speed increased by 100 %", kCoins, 900, applied(1, -0.005)},
  // Tab 1: the Knight, coins.
  {Upgrade::NatureTemplar, "Nature templar", Real, "Regenerate %0.2f -> %0.2f health every second",
   0, 0.15, kNone, nullptr, kCoins, 100, kShown},
  {Upgrade::MasterOfCombat, "Master of combat", Integer, "Increase Bounty strike damage %d %% -> %d %%",
   25, 2, kNone, nullptr, kCoins, 100, applied(1.25, 0.02)},
  {Upgrade::Legend, "Legend", Integer,
   "While vitalyze damage reduction is active deal %d -> %d additional damage to bosses",
   0, 2, kNone, nullptr, kCoins, 150, kShown},
  {Upgrade::IronShield, "Iron shield", Integer, "Deflected attack deals additional %d -> %d damage",
   0, 2, kNone, nullptr, kCoins, 200, kShown},
  {Upgrade::Hero, "Hero", Fixed, "While above 75 % health knight attacks deal 25 % more damage",
   0, 0, 1, nullptr, kCoins, 1000, kShown},
  {Upgrade::ShieldOfFaith, "Shield of faith", Integer, "Increase damage reduction %d %% -> %d %%",
   25, 1, 10, "Damage reduction increased to 35 %", kCoins, 300, applied(0.25, 0.01)},
  {Upgrade::StrikingMaster, "Striking master", Integer, "Reduce bounty strike mana cost %d -> %d",
   15, -1, 10, "Bounty strike cost reduced to 5", kCoins, 300, kShown},
  {Upgrade::AncientHealing, "Ancient healing", Integer, "Increase vitalyze health restoration %d %% -> %d %%",
   10, 1, 10, "Vitalyze restore 20 % of maximum health", kCoins, 500, applied(0.1, 0.01)},
  {Upgrade::ShieldMaster, "Shield master", Integer, "Reduce deflect attack mana cost %d -> %d",
   20, -1, 10, "Deflect attack cost reduced to 10", kCoins, 750, kShown},
  {Upgrade::AncientProtection, "Ancient protection", Fixed,
   "While above 75 % health regenerate 2 % of maximum health every second",
   0, 0, 1, nullptr, kCoins, 10000, kShown},
  // Tab 2: the Mage, coins.
  {Upgrade::NatureMagic, "Nature magic", Integer, "After casting skill restore %d -> %d health",
   0, 1, kNone, nullptr, kCoins, 100, kShown},
  {Upgrade::Prominence, "Prominence", Integer, "Increase fire blast damage %d %% -> %d %%",
   100, 2, kNone, nullptr, kCoins, 100, applied(2, 0.02)},
  {Upgrade::GreaterHeal, "Greater heal", Integer, "Heal restores additional %d -> %d healths",
   0, 2, kNone, nullptr, kCoins, 150, kShown},
  {Upgrade::ImprovedTelekinesis, "Improved telekinesis", Integer,
   "All items picked with telekinesis has their gold value increased %d -> %d",
   100, 2, kNone, nullptr, kCoins, 200, applied(1, 0.02)},
  {Upgrade::ManaAddict, "Mana addict", Fixed, "While mana is full regenerate 2 % of maximum health every second",
   0, 0, 1, nullptr, kCoins, 1000, kShown},
  {Upgrade::NatureWisdom, "Nature wisdom", Real, "Increase mana regeneration %0.1f -> %0.1f",
   1.0, 0.1, 10, "Mana regeneration increased to 2 mana per second", kCoins, 300, kShown},
  // Capped, but it keeps showing the formatted text at the cap.
  {Upgrade::FireBlaze, "Fire blaze", Integer, "Fire blast deal additional %d -> %d damage",
   0, 2, 10, nullptr, kCoins, 300, kShown},
  {Upgrade::ElementalHeal, "Elemental heal", Integer, "Reduce heal mana cost %d -> %d",
   25, -1, 10, "After castin heal reduce all incoming damage by 10 % for 10 seconds", kCoins, 500, kShown},
  {Upgrade::Alchemist, "Alchemist", Integer, "Gain additional %d -> %d gold after picking item with telekinesis",
   0, 3, 10, "Gain additional 30 gold for every items picked with telekinesis", kCoins, 750, kShown},
  {Upgrade::LuckyMagic, "Lucky magic", Fixed, "After casting magic gain amount of gold equal to a mana spend",
   0, 0, 1, nullptr, kCoins, 10000, kShown},
  // Tab 3: the Warrior, coins.
  {Upgrade::FinalFrenzy, "Final frenzy", Integer, "Increase frenzy damage %d %% -> %d %%",
   25, 1, kNone, nullptr, kCoins, 100, applied(1.25, 0.01)},
  {Upgrade::SacredSlash, "Sacred slash", Integer, "Increase healing slash health restoration %d %% -> %d %%",
   100, 2, kNone, nullptr, kCoins, 100, applied(1, 0.02)},
  {Upgrade::GoldEssence, "Gold essence", Integer, "Gain amount of coins equal to a %d %% -> %d %% health sacrificed",
   0, 10, kNone, nullptr, kCoins, 150, applied(0, 0.1)},
  {Upgrade::SpiritOfDireWolf, "Spirit of dire wolf", Integer, "While wolf spirit active on hit restore %d -> %d health",
   0, 2, kNone, nullptr, kCoins, 200, kShown},
  {Upgrade::Anger, "Anger", Fixed, "After killing enemy next attack deal 25 % increased damage",
   0, 0, 1, nullptr, kCoins, 1000, kShown},
  {Upgrade::Guts, "Guts", Integer, "Frenzy effect applies from %d %% -> %d %% of maximum health",
   25, 1, 10, "Frenzy effect applies from 35 % of maximum health", kCoins, 300, applied(0.25, 0.01)},
  {Upgrade::HolyMastery, "Holy mastery", Integer, "Reduce healing slash mana cost %d -> %d",
   20, -1, 10, "Healing slash cost reduced to 10", kCoins, 300, kShown},
  {Upgrade::ManaWell, "Mana well", Integer, "Body to mind restore %d -> %d mana",
   20, 1, 10, "Body to mind restores 30 mana", kCoins, 500, kShown},
  {Upgrade::FeralWolfSpirit, "Feral wolf spirit", Integer, "Animal spirit increase attack speed by %d %% -> %d %%",
   20, 2, 10, "Animal spirit increase attack speed by 40 %", kCoins, 750, applied(0.8, -0.02)},
  {Upgrade::KillingSlash, "Killing slash", Fixed, "If monster is below 50 % health increase damage by 25 %",
   0, 0, 1, nullptr, kCoins, 10000, kShown},
  // Tab 4: runs and monsters, gems.
  {Upgrade::Adventurer, "Adventurer", Integer, "Set starting dungeon level to %d -> %d",
   0, 10, kNone, nullptr, kGems, 5, kShown},
  {Upgrade::AgingCurse, "Aging curse", Fixed, "Decrease all monsters attack speed by 10 %",
   0, 0, 1, nullptr, kGems, 10, kShown},
  {Upgrade::WeaknessCurse, "Weakness curse", Fixed, "Decrease monsters maximum health by 10 %",
   0, 0, 1, nullptr, kGems, 15, kShown},
  {Upgrade::BountyHunter, "Bounty hunter", Fixed, "Increase monsters gold drop amount by 50 %",
   0, 0, 1, nullptr, kGems, 20, kShown},
  {Upgrade::PoisonImmunity, "Poison immunity", Fixed, "Give all heroes poison immunity",
   0, 0, 1, nullptr, kGems, 25, kShown},
  {Upgrade::EternalCurse, "Eternal curse", Integer, "Decrease all monsters damage by %d -> %d",
   0, 1, kNone, nullptr, kGems, 10, kShown},
  {Upgrade::PotionExpertise, "Potion expertise", Fixed, "Increase potions effectiveness by 50 %",
   0, 0, 1, nullptr, kGems, 30, kShown},
  {Upgrade::DoomSlayer, "Doom slayer", Fixed, "Killing boss gives 1 diamond",
   0, 0, 1, nullptr, kGems, 35, kShown},
  {Upgrade::TrapDetector, "Trap detector", Fixed, "Traps do not deal damage",
   0, 0, 1, nullptr, kGems, 40, kShown},
  {Upgrade::DiamondExplorer, "Explorer", Fixed, "Gain 2 diamonds instead of 1",
   0, 0, 1, nullptr, kGems, 50, kShown},
}};
// clang-format on

static_assert(kUpgradeCount == kUpgradeTabs * kUpgradesPerTab);
// Each row stands at the place of its name.
static_assert([] {
  // Runs at compile time, so a row out of place stops the build. Both upgradeEntry() lookups and
  // the tab and item arithmetic rely on this order; with two rows swapped, an upgrade would be
  // sold with the text, price and effect of another.
  for (int i = 0; i < kUpgradeCount; ++i)
    if (static_cast<int>(kCatalogue[static_cast<size_t>(i)].id) != i) return false;
  return true;
}());

// Indexed by the place within a tab and shared by the five tabs: the third entry of each needs a
// best level of 10, the tenth 500. ShopTableItem::isLocked() compares with "less than", so
// reaching exactly 10 opens the third.
constexpr std::array<int, kUpgradesPerTab> kRequiredLevels{0, 0, 10, 50, 100, 150, 150, 200, 300, 500};

// Stands in for a tab or item out of range, so that upgradeEntry() can return a reference in every
// case. Its texts are empty, and its base price of 0 also makes the coin step 0; the id is a
// filler.
constexpr UpgradeEntry kNoEntry{Upgrade::BodyBlessing, "", Fixed, "", 0, 0, kNone, nullptr, kCoins, 0, kShown};

// Levels come from the save file, so the arithmetic must hold for any stored value.
int saturatedInt(int64_t value) {
  // Clamping keeps a huge result at the end of the int range; a plain conversion could turn a
  // large positive price or value into a negative one.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Offset and slope are cut to whole numbers before the multiplication, so an Integer row needs
// whole values: a slope of 0.5 would count as 0. Master of combat at level 3 gives 25 + 2 * 3 =
// 31.
int integerValue(const UpgradeEntry& entry, int64_t level) {
  return saturatedInt(static_cast<int64_t>(entry.offset) + static_cast<int64_t>(entry.slope) * level);
}

// Keeps the fractions for Real rows: Explorer at level 2 gives 1.0 + 0.05 * 2 = 1.1.
double realValue(const UpgradeEntry& entry, int64_t level) {
  return entry.offset + entry.slope * static_cast<double>(level);
}

}  // namespace

const UpgradeEntry& upgradeEntry(int tab, int item) {
  if (tab < 0 || tab >= kUpgradeTabs || item < 1 || item > kUpgradesPerTab) return kNoEntry;
  // Tabs count from 0 but items from 1, hence the - 1: tab 1, item 3 is row 12, Legend.
  return kCatalogue[static_cast<size_t>(tab * kUpgradesPerTab + item - 1)];
}

// There is no range check here, so the argument must be one of the upgrades that have a row.
const UpgradeEntry& upgradeEntry(Upgrade upgrade) { return kCatalogue[static_cast<size_t>(upgrade)]; }

// This and upgradeItem() reverse the row arithmetic of upgradeEntry(): Shield of faith is row 15,
// so its tab is 15 / 10 = 1 and its item 15 % 10 + 1 = 6.
int upgradeTab(Upgrade upgrade) { return static_cast<int>(upgrade) / kUpgradesPerTab; }

int upgradeItem(Upgrade upgrade) { return static_cast<int>(upgrade) % kUpgradesPerTab + 1; }

// Applies no limit of its own; the caller passes a level already cut to the usable range. Fixed
// rows have a shown offset and slope of 0, so on that formula their value is 0 at each level, and
// whether they are owned has to be read from the level.
double upgradeValueAt(const UpgradeEntry& entry, int level) {
  // A row with its own formula can show one number and apply another: Wind haste at level 100
  // shows 100 %, while 1 - 0.005 * 100 gives 0.5. The choice between a member and a new object
  // yields a temporary, which the const reference keeps alive until the function returns.
  const UpgradeEffect& effect = entry.effect.ownFormula ? entry.effect : UpgradeEffect{true, entry.offset, entry.slope};
  return effect.offset + effect.slope * level;
}

// Reads the store at each call and keeps no copy, so a level bought in between counts at the next
// call. The store must outlive this object.
int UpgradeLevels::level(Upgrade upgrade) const {
  return usableUpgradeLevel(*store_, upgradeTab(upgrade), upgradeItem(upgrade));
}

double UpgradeLevels::value(Upgrade upgrade) const { return upgradeValueAt(upgradeEntry(upgrade), level(upgrade)); }

int upgradeRequiredLevel(int item) {
  // A number out of range gets 0, the same as an entry without a requirement.
  if (item < 1 || item > kUpgradesPerTab) return 0;
  return kRequiredLevels[static_cast<size_t>(item - 1)];
}

// Shows the value at this level and at the next one: Shield of faith at level 3 reads "28 % -> 29
// %". The text for the cap is not chosen here; ShopTableItem::setSkillInformation() puts it in
// place afterwards.
std::string upgradeDescriptionAt(const UpgradeEntry& entry, int level) {
  char text[256];
  // Widened so that current + 1 below cannot overflow when the level is already the largest int.
  const int64_t current = level;
  switch (entry.text) {
    case Fixed:
      // Returned without formatting, so a single percent sign is right in a Fixed text, whereas
      // the Integer and Real texts must double it.
      return entry.description;
    case Integer:
      // The row's text is the format string: an Integer row needs exactly two int conversions and
      // a Real row two floating-point ones, because the compiler cannot match them to the
      // arguments here. A result longer than 255 characters is cut to fit the buffer.
      std::snprintf(text, sizeof text, entry.description, integerValue(entry, current),
                    integerValue(entry, current + 1));
      return text;
    case Real:
      std::snprintf(text, sizeof text, entry.description, realValue(entry, current), realValue(entry, current + 1));
      return text;
  }
  return entry.description;
}

int cappedUpgradeLevel(int tab, int item, int storedLevel) {
  // A negative level from the save counts as not owned, for capped and uncapped rows alike.
  if (storedLevel < 0) return 0;
  const int cap = upgradeEntry(tab, item).cap;
  // The marker for no cap is ruled out first, so that it is not compared as if it were a limit.
  // Guts, capped at 10, turns a stored 14 into 10 and leaves 7 as it is.
  return cap != kUpgradeNoCap && storedLevel > cap ? cap : storedLevel;
}

// Adds a ceiling that also binds rows without a cap. The shop entry uses cappedUpgradeLevel()
// instead, so for an uncapped upgrade it can show a higher level than the one a run counts with.
int usableUpgradeLevel(int tab, int item, int storedLevel) {
  const int level = cappedUpgradeLevel(tab, item, storedLevel);
  return level > kUpgradeLevelCeiling ? kUpgradeLevelCeiling : level;
}

int usableUpgradeLevel(const eng::ProgressStore& store, int tab, int item) {
  return usableUpgradeLevel(tab, item, store.getInteger(upgradeKey(tab, item), 0));
}

// Returns whether a line was logged. It leaves the stored level as it is; the limiting is done
// separately by cappedUpgradeLevel(). A level equal to the cap is normal and is not reported, and
// an unknown tab or item has no cap, so it leaves before its key is asked for.
bool reportUpgradeAboveCap(int tab, int item, int storedLevel) {
  const int cap = upgradeEntry(tab, item).cap;
  if (cap == kUpgradeNoCap || storedLevel <= cap) return false;
  eng::logLine("Upgrade %s: the stored level %d is above its cap %d and counts as %d", upgradeKey(tab, item).c_str(),
               storedLevel, cap, cap);
  return true;
}

void reportUpgradesAboveCap(const eng::ProgressStore& store) {
  for (int tab = 0; tab < kUpgradeTabs; ++tab)
    for (int item = 1; item <= kUpgradesPerTab; ++item)
      reportUpgradeAboveCap(tab, item, store.getInteger(upgradeKey(tab, item), 0));
}

// The price of going from this level to the next. The cap is matched by equality, so the level
// must already be limited to it; one above maxLevel would get an ordinary price. For an uncapped
// upgrade ShopTableItem passes its default maxLevel of -1, which a level of 0 or more does not
// equal.
int upgradePriceAt(const UpgradeEntry& entry, int level, int maxLevel) {
  if (level == maxLevel) return kUpgradeCappedPrice;
  const int64_t base = entry.basePrice;
  // Gems rise by one a level; coins by a fifth of the base price (integer division) a level.
  const int64_t step = entry.currency == UpgradeCurrency::Gems ? 1 : base / 5;
  // A coin row with base 150 rises by 30, so level 4 costs 150 + 30 * 4 = 270; a gem row with base
  // 5 costs 8 at level 3. The sum is made in 64 bits and then clamped, since an uncapped level can
  // push it past the int range.
  return saturatedInt(base + step * static_cast<int64_t>(level));
}

}  // namespace game
