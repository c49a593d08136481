#pragma once

#include <string>

namespace eng {
class ProgressStore;
}

// The fifty permanent upgrades sold in the hub: five tabs of ten entries. One row per entry holds
// everything the shop shows and charges and the value a run applies at each level; the run reads an
// upgrade by its name. An entry's store key (and icon) is upgradeKey(tab, item) from the store key schema.
namespace game {

// Named in the shop's order: tab by tab, items 1..10. The two entries shown as "Explorer" are
// Explorer (the diamond rate) and DiamondExplorer (two diamonds instead of one).
enum class Upgrade {
  // Tab 0: all heroes.
  BodyBlessing, Might, DeathWhisper, Explorer, Predator, MindBlessing, BatSpirit, TreasureHunter, BodyEssence, WindHaste,
  // Tab 1: the Knight.
  NatureTemplar, MasterOfCombat, Legend, IronShield, Hero, ShieldOfFaith, StrikingMaster, AncientHealing, ShieldMaster,
  AncientProtection,
  // Tab 2: the Mage.
  NatureMagic, Prominence, GreaterHeal, ImprovedTelekinesis, ManaAddict, NatureWisdom, FireBlaze, ElementalHeal, Alchemist,
  LuckyMagic,
  // Tab 3: the Warrior.
  FinalFrenzy, SacredSlash, GoldEssence, SpiritOfDireWolf, Anger, Guts, HolyMastery, ManaWell, FeralWolfSpirit,
  KillingSlash,
  // Tab 4: runs and monsters.
  Adventurer, AgingCurse, WeaknessCurse, BountyHunter, PoisonImmunity, EternalCurse, PotionExpertise, DoomSlayer,
  TrapDetector, DiamondExplorer,
};
inline constexpr int kUpgradeCount = 50;

enum class UpgradeCurrency { Coins, Gems };

// How an entry's description is made from its level L.
enum class UpgradeText {
  Fixed,    // the same text at every level; cap 1
  Integer,  // a format with two "%d": value(L) and value(L + 1)
  Real,     // a format with two "%f"-style conversions: value(L) and value(L + 1)
};

inline constexpr int kUpgradeNoCap = -1;
// The price an entry at its cap reports: nothing can be bought there.
inline constexpr int kUpgradeCappedPrice = 99999999;

// The value a run applies at level L: offset + slope * L. A row whose run value is the number its
// description shows (a health, a damage, a mana cost) says kShown; the others (fractions, factors)
// name their own.
struct UpgradeEffect {
  bool ownFormula = false;
  double offset = 0;
  double slope = 0;
};
inline constexpr UpgradeEffect kShown{};
constexpr UpgradeEffect applied(double offset, double slope) { return {true, offset, slope}; }

struct UpgradeEntry {
  Upgrade id;
  const char* name;
  UpgradeText text;
  const char* description;  // the format, or the fixed text
  // value(L) = offset + slope * L, the number shown for level L.
  double offset;
  double slope;
  int cap;                 // kUpgradeNoCap when the entry can be bought without end
  const char* finalText;   // shown at the cap instead of the description; null when there is none
  UpgradeCurrency currency;
  int basePrice;
  UpgradeEffect effect;  // what a run applies; fixed entries (cap 1) are only owned or not
};

// Tab 0..4, item 1..10. Other values give an entry with empty texts and no price.
const UpgradeEntry& upgradeEntry(int tab, int item);
const UpgradeEntry& upgradeEntry(Upgrade upgrade);
int upgradeTab(Upgrade upgrade);
int upgradeItem(Upgrade upgrade);

// The value a run applies at a level: the row's effect formula.
double upgradeValueAt(const UpgradeEntry& entry, int level);

// The best level a player must have reached before entry `item` (1..10) of any tab can be bought.
int upgradeRequiredLevel(int item);

// The description for level L (before the cap's final text is considered).
std::string upgradeDescriptionAt(const UpgradeEntry& entry, int level);

// The most levels of an upgrade a run counts: far beyond what a player can buy, low enough that
// the run's sums and products of levels stay inside 32 bits.
inline constexpr int kUpgradeLevelCeiling = 1000000;

// A stored level as the shop shows it and a run applies it: the save file may hold anything, so a
// negative level counts as 0 and a capped entry counts no more than its cap (a hand-edited save).
int cappedUpgradeLevel(int tab, int item, int storedLevel);

// A stored level as a run applies it: the level above, and none counts as more than
// kUpgradeLevelCeiling.
int usableUpgradeLevel(int tab, int item, int storedLevel);

// The level under the entry's store key, read by the run's rule.
int usableUpgradeLevel(const eng::ProgressStore& store, int tab, int item);

// The upgrades as a run applies them, read from the save when asked.
class UpgradeLevels {
 public:
  explicit UpgradeLevels(const eng::ProgressStore& store) : store_(&store) {}
  // The usable level (see usableUpgradeLevel).
  int level(Upgrade upgrade) const;
  // For the fixed entries: bought (a cap-1 level stored above 1 counts as 1).
  bool owned(Upgrade upgrade) const { return level(upgrade) >= 1; }
  // The row's effect at the usable level.
  double value(Upgrade upgrade) const;

 private:
  const eng::ProgressStore* store_;
};

// Writes one log line when the save holds a level above the entry's cap. True when it did.
bool reportUpgradeAboveCap(int tab, int item, int storedLevel);

// The same for every entry of the catalogue, read from the store (once, as a run is built).
void reportUpgradesAboveCap(const eng::ProgressStore& store);

// The price of the level after L; kUpgradeCappedPrice when L is the cap.
int upgradePriceAt(const UpgradeEntry& entry, int level, int maxLevel);

}  // namespace game
