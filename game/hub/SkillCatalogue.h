#pragma once

#include <string>

// The twelve skills, four per hero: 1 to 3 the active skills on the run's skill buttons, 4 the
// passive. The texts always show the base values; upgrades change the real numbers, not the texts.
namespace game {

inline constexpr int kHeroCount = 3;     // 1 Knight, 2 Mage, 3 Warrior
inline constexpr int kSkillsPerHero = 4;

// Empty for any other hero or skill number.
const std::string& skillName(int hero, int skill);
const std::string& skillDescription(int hero, int skill);
// "Skill%d%d.png" with the hero and skill numbers.
std::string skillPictureFile(int hero, int skill);
// "Knight.png", "Mage.png", "Warrior.png"; empty for any other hero.
const std::string& heroPictureFile(int hero);

}  // namespace game
