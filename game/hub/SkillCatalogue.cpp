#include "game/hub/SkillCatalogue.h"

#include <array>

#include "engine/services/Format.h"

namespace game {

namespace {

struct Skill {
  std::string name;
  std::string description;
};

const std::array<std::array<Skill, kSkillsPerHero>, kHeroCount>& skills() {
  static const std::array<std::array<Skill, kSkillsPerHero>, kHeroCount> table{{
      {{
          {"Bounty strike",
           "Next attack deal 25 % increased damage and consign amount of coins equal to damage done (cost 15 mp)"},
          {"Vitalyze", "Restore 10 % of maximum health and reduce incoming damage by 10 % for 10 seconds (cost 10 mp)"},
          {"Deflect attack", "Deflect next incoming attack back to attacker (cost 20 mp)"},
          {"Knighthood", "Reduce incoming damage by 25 %"},
      }},
      {{
          {"Fire blast", "Next attack deal 100 % increased damage (cost 30 mp)"},
          {"Heal", "Restore 25 % of maximum health (cost 25 mp)"},
          {"Telekinesis", "Pick up all visible coins, chests, potions, gems and shards (cost 50 mp)"},
          {"Wizard mastery", "Regenerate 1 mana every second"},
      }},
      {{
          {"Healing slash", "Next attack restores 100 % of damage done (cost 20 mp)"},
          {"Body to mind", "Restore 20 mana (cost 20 % of maximum health)"},
          {"Animal spirit", "Increase attack speed by 20 % for 10 seconds (cost 20 mp)"},
          // The text ends with a blank, as the game has always shown it.
          {"Frenzy", "While current health is below 25 % increase damage by 25 % "},
      }},
  }};
  return table;
}

const std::string kNothing;

const Skill* find(int hero, int skill) {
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

std::string skillPictureFile(int hero, int skill) { return eng::formatString("Skill%d%d.png", hero, skill); }

const std::string& heroPictureFile(int hero) {
  static const std::array<std::string, kHeroCount> pictures{"Knight.png", "Mage.png", "Warrior.png"};
  if (hero < 1 || hero > kHeroCount) return kNothing;
  return pictures[static_cast<size_t>(hero - 1)];
}

}  // namespace game
