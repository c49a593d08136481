#pragma once

#include <string>

// The thirty daily modifiers: ids 1 to 11 are curses, 12 to 29 gifts, 30 a curse on bosses. One row
// each holds the name and text the curse panel shows and every effect the modifier has, in blocks
// for the hero, the monsters, the potions and the run; the rules read the block they apply.
namespace game {

inline constexpr int kCurseCount = 30;

// On the hero, once at its creation. Shares are of maxHealth after the row's own maxHealth factor.
struct HeroCurseEffect {
  double maxHealthFactor = 1;
  double damageFactor = 1;
  double attackDelayFactor = 1;
  double healthOnHitShareOfMaxHealth = 0;
  float manaOnHitBonus = 0;
  double damageReductionBonus = 0;
  double regenerationShareOfMaxHealth = 0;
  double poisonTickShareOfMaxHealth = 0.01;  // what one poison tick takes
};

// On every monster (or only bosses) as it is made. A larger attackDelay is a slower monster.
struct MonsterCurseEffect {
  double damageFactor = 1;
  double maxHealthFactor = 1;
  double attackDelayFactor = 1;
  bool bossesOnly = false;
};

// On the fractions a potion restores.
struct PotionCurseEffect {
  double healthFactor = 1;
  double manaFactor = 1;
};

// On the run's own rules: blows, chests, kills, traps and hops.
struct RunCurseEffect {
  bool everyBlowPoisons = false;
  bool doubleChestCoins = false;
  double killCoinsFactor = 1;
  bool softTraps = false;  // spikes and lava hurt half as much
  float killHealthShareOfMaxHealth = 0;
  float killMana = 0;
  float hopHealthShareOfMaxHealth = 0;
  float hopMana = 0;
};

struct CurseEntry {
  std::string name;
  std::string description;
  HeroCurseEffect hero{};
  MonsterCurseEffect monster{};
  PotionCurseEffect potion{};
  RunCurseEffect run{};
};

// "Unknown" for an id outside 1..30.
const std::string& curseName(int curseId);
const std::string& curseDescription(int curseId);
// "Curse<id>.png", also for ids outside the table (the picture then does not exist).
std::string curseImageFile(int curseId);
// The row of a modifier; a row without effects for 0 (no modifier) and any id outside 1..30.
const CurseEntry& curseEntry(int curseId);

}  // namespace game
