#pragma once

#include <string>

namespace eng {
class ProgressStore;
}

// The fifty permanent upgrades sold in the hub: five tabs of ten entries. One row per entry holds
// everything the shop shows and charges; what an upgrade does in a run lives with the code that reads
// its level. An entry's store key (and icon) is upgradeKey(tab, item) from the store key schema.
namespace game {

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

struct UpgradeEntry {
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
};

// Tab 0..4, item 1..10. Other values give an entry with empty texts and no price.
const UpgradeEntry& upgradeEntry(int tab, int item);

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

// Writes one log line when the save holds a level above the entry's cap. True when it did.
bool reportUpgradeAboveCap(int tab, int item, int storedLevel);

// The same for every entry of the catalogue, read from the store (once, as a run is built).
void reportUpgradesAboveCap(const eng::ProgressStore& store);

// The price of the level after L; kUpgradeCappedPrice when L is the cap.
int upgradePriceAt(const UpgradeEntry& entry, int level, int maxLevel);

}  // namespace game
