#pragma once

#include <string>

// The twelve skills, four per hero: 1 to 3 the active skills on the run's skill buttons, 4 the
// passive. The texts always show the base values; upgrades change the real numbers, not the texts.
// What each active skill does in a run is the run's own table (GameSceneSkills.cpp).
namespace game {

class UpgradeLevels;

inline constexpr int kHeroCount = 3;     // 1 Knight, 2 Mage, 3 Warrior
inline constexpr int kSkillsPerHero = 4;

// Empty for any other hero or skill number.
const std::string& skillName(int hero, int skill);
const std::string& skillDescription(int hero, int skill);
// What casting costs: mana (fixed, or the value of the upgrade that lowers it) and a share of the
// hero's maximum health. Nothing for a passive skill or any other number.
float skillManaCost(int hero, int skill, const UpgradeLevels& upgrades);
double skillHealthShare(int hero, int skill);
// "Skill%d%d.png" with the hero and skill numbers.
std::string skillPictureFile(int hero, int skill);
// "Knight", "Mage", "Warrior"; empty for any other hero.
const std::string& heroName(int hero);
// "Knight.png", "Mage.png", "Warrior.png"; empty for any other hero.
const std::string& heroPictureFile(int hero);

}  // namespace game
