/*
 * Answers questions about a hero's skills from one fixed table: texts, casting cost, and the names
 * of pictures. Heroes and skills are numbered from 1, and the table lookups go through find(),
 * whose null result becomes an empty text or a cost of 0. The one cost that can change during play
 * is mana tied to an upgrade, which is read through the caller's UpgradeLevels at each call.
 */
#include "game/hub/SkillCatalogue.h"

#include <array>

#include "engine/services/Format.h"
#include "game/hub/UpgradeCatalogue.h"

namespace game {

namespace {

// Mana comes either from the fixed amount or from an upgrade's value, as manaFromUpgrade says.
// While that flag is false, manaUpgrade is a filler that skillManaCost() does not read.
struct SkillCost {
  double mana = 0;
  bool manaFromUpgrade = false;  // then the mana is the upgrade's value
  Upgrade manaUpgrade = Upgrade::BodyBlessing;
  double healthShare = 0;
};
SkillCost mana(double amount) { return {amount, false, Upgrade::BodyBlessing, 0}; }
SkillCost manaOf(Upgrade upgrade) { return {0, true, upgrade, 0}; }
SkillCost healthShare(double share) { return {0, false, Upgrade::BodyBlessing, share}; }
const SkillCost kPassive{};

struct Skill {
  std::string name;
  std::string description;
  SkillCost cost;
};

// The table is built on the first call and lives until the program ends, so the references to its
// strings handed out below stay valid.
const std::array<std::array<Skill, kSkillsPerHero>, kHeroCount>& skills() {
  static const std::array<std::array<Skill, kSkillsPerHero>, kHeroCount> table{{
      {{
          {"Bounty strike",
           "Next attack deal 25 % increased damage and consign amount of coins equal to damage done (cost 15 mp)",
           manaOf(Upgrade::StrikingMaster)},
          {"Vitalyze", "Restore 10 % of maximum health and reduce incoming damage by 10 % for 10 seconds (cost 10 mp)",
           mana(10)},
          {"Deflect attack", "Deflect next incoming attack back to attacker (cost 20 mp)", manaOf(Upgrade::ShieldMaster)},
          {"Knighthood", "Reduce incoming damage by 25 %", kPassive},
      }},
      {{
          {"Fire blast", "Next attack deal 100 % increased damage (cost 30 mp)", mana(30)},
          {"Heal", "Restore 25 % of maximum health (cost 25 mp)", manaOf(Upgrade::ElementalHeal)},
          {"Telekinesis", "Pick up all visible coins, chests, potions, gems and shards (cost 50 mp)", mana(50)},
          {"Wizard mastery", "Regenerate 1 mana every second", kPassive},
      }},
      {{
          {"Healing slash", "Next attack restores 100 % of damage done (cost 20 mp)", manaOf(Upgrade::HolyMastery)},
          {"Body to mind", "Restore 20 mana (cost 20 % of maximum health)", healthShare(0.2)},
          {"Animal spirit", "Increase attack speed by 20 % for 10 seconds (cost 20 mp)", mana(20)},
          // The text ends with a blank, as the game has always shown it.
          {"Frenzy", "While current health is below 25 % increase damage by 25 % ", kPassive},
      }},
  }};
  return table;
}

const std::string kNothing;

const Skill* find(int hero, int skill) {
  // Both numbers are checked before the shift to indexes from 0: hero 2, skill 3 is row [1][2],
  // Telekinesis.
  if (hero < 1 || hero > kHeroCount || skill < 1 || skill > kSkillsPerHero) return nullptr;
  return &skills()[static_cast<size_t>(hero - 1)][static_cast<size_t>(skill - 1)];
}

}  // namespace

const std::string& skillName(int hero, int skill) {
  const Skill* found = find(hero, skill);
  return found ? found->name : kNothing;
}

const std::string& skillDescription(int hero, int skill) {
  const Skill* found = find(hero, skill);
  return found ? found->description : kNothing;
}

float skillManaCost(int hero, int skill, const UpgradeLevels& upgrades) {
  const Skill* found = find(hero, skill);
  if (!found) return 0;
  const SkillCost& cost = found->cost;
  // The upgrade's value is the whole cost, not a discount to subtract from a base: Striking master
  // starts at 15 and falls by 1 a level.
  return static_cast<float>(cost.manaFromUpgrade ? upgrades.value(cost.manaUpgrade) : cost.mana);
}

double skillHealthShare(int hero, int skill) {
  const Skill* found = find(hero, skill);
  return found ? found->cost.healthShare : 0;
}

// The numbers are not checked here, unlike in the other lookups: 2 and 3 give "Skill23.png".
std::string skillPictureFile(int hero, int skill) { return eng::formatString("Skill%d%d.png", hero, skill); }

const std::string& heroName(int hero) {
  static const std::array<std::string, kHeroCount> names{"Knight", "Mage", "Warrior"};
  if (hero < 1 || hero > kHeroCount) return kNothing;
  return names[static_cast<size_t>(hero - 1)];
}

const std::string& heroPictureFile(int hero) {
  // The file names are made from the hero names, so changing a name above also changes the picture
  // that is looked for.
  static const std::array<std::string, kHeroCount> pictures{heroName(1) + ".png", heroName(2) + ".png",
                                                            heroName(3) + ".png"};
  if (hero < 1 || hero > kHeroCount) return kNothing;
  return pictures[static_cast<size_t>(hero - 1)];
}

}  // namespace game
