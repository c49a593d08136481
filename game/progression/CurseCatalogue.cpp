#include "game/progression/CurseCatalogue.h"

namespace game {

namespace {

struct CurseEntry {
  std::string name;
  std::string description;
};

// Texts exactly as the player has always seen them, misspellings and stray blanks included
// (two blanks before the second 25 in id 9, a trailing blank in id 16).
const CurseEntry kCurses[kCurseCount] = {
    {"Curse of Vitality", "Reduce all monsters and bosses health by 10 %"},
    {"Curse of Weakness", "Reduce all monsters and bosses damage by 10 %"},
    {"Curse of Dexterity", "Reduce all monsters and bosses attack speed by 10 %"},
    {"Curse of Resistance", "Reduce all monsters and bosses damage by 25 % but increase health by 25 %"},
    {"Curse of Power", "Increase all monsters and bosses damage by 25 % but decrease health by 25 %"},
    {"Curse of Abyss", "Reduce all monsters and bosses damage by 25 % but increase attack speed by 25 %"},
    {"Curse of Strenght", "Increase all monsters and bosses damage by 25 % but reduce attack speed by 25 %"},
    {"Curse of Mental strenght", "Reduce monsters and bosses attack speed by 25 % but increase health by 25 %"},
    {"Curse of Assassin", "Increase monsters and bosses attack speed by 25 % but reduce health by  25 %"},
    {"Curse of Poison", "All enemies apply poison on hit but reduce poison damage by 50 %"},
    {"Curse of Ancients", "Reduce all monsters and bosses health, damage and attack speed by 10 %"},
    {"Thief gift", "Receive 2 times more gold from chests"},
    {"Knight gift", "Potions restore 2 times more health but 50 % less mana"},
    {"Wizzard gift", "Potions restore 2 times more mana but 50 % less health"},
    {"Gift of the rich", "Monsters drop 25 % more gold"},
    {"Saboteur gift", "Traps deal 50 % less damage "},
    {"Cannibal gift", "After killing enemy restore 5 % of maximum health"},
    {"Vampire gift", "Restore 2 % of maximum health on hit"},
    {"Alchemist gift", "After killing enemy restore 5 mana"},
    {"Hierophant gift", "Restore 2 mana on hit"},
    {"Berserker gift", "Reduce all heroes health by 25 % but increase damage by 25 %"},
    {"Master gift", "Increase attack speed, damage, health by 10 %"},
    {"Swiftness gift", "Increase attack speed by 10 %"},
    {"Strenght gift", "Increase damage by 10 %"},
    {"Holy gift", "Increase health by 10 %"},
    {"Explorer gift", "Restore 1 % of maximum heath every time you proceed to next floating island"},
    {"Prophet gift", "Restore 1 mana every time you proceed to next floating islands"},
    {"Spirit gift", "Increase hero damage reduction by 10 %"},
    {"Elder gift", "Regenerate 1 % health every second"},
    {"Underworld curse", "Reduce bosses damage, health, attack speed by 25 %"},
};

const std::string kUnknown = "Unknown";

const CurseEntry* entry(int curseId) {
  if (curseId < 1 || curseId > kCurseCount) return nullptr;
  return &kCurses[curseId - 1];
}

}  // namespace

const std::string& curseName(int curseId) {
  const CurseEntry* curse = entry(curseId);
  return curse ? curse->name : kUnknown;
}

const std::string& curseDescription(int curseId) {
  const CurseEntry* curse = entry(curseId);
  return curse ? curse->description : kUnknown;
}

std::string curseImageFile(int curseId) { return "Curse" + std::to_string(curseId) + ".png"; }

}  // namespace game
