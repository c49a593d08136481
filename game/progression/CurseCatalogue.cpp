/*
 * Turns a modifier's id into a constant row of texts and numeric effects. Name and description
 * lookups both go through curseEntry and so share its range check. A row names only the values it
 * changes, and the others keep the defaults of the effect structs: 1 for factors and 0 for
 * bonuses, but 0.01 for the poison tick, which id 10 halves to 0.005. Attack speed is stored as a
 * delay, so slower means above 1: id 3 has 1.1 and id 23 has 0.9. Designated initialisers must
 * follow the order in which the structs declare their fields.
 */
#include "game/progression/CurseCatalogue.h"

namespace game {

namespace {

// Texts exactly as the player has always seen them, misspellings and stray blanks included
// (two blanks before the second 25 in id 9, a trailing blank in id 16).
// clang-format off
const CurseEntry kCurses[kCurseCount] = {
    {.name = "Curse of Vitality", .description = "Reduce all monsters and bosses health by 10 %", .monster = {.maxHealthFactor = 0.9}},  // 1
    {.name = "Curse of Weakness", .description = "Reduce all monsters and bosses damage by 10 %", .monster = {.damageFactor = 0.9}},  // 2
    {.name = "Curse of Dexterity", .description = "Reduce all monsters and bosses attack speed by 10 %", .monster = {.attackDelayFactor = 1.1}},  // 3
    {.name = "Curse of Resistance", .description = "Reduce all monsters and bosses damage by 25 % but increase health by 25 %", .monster = {.damageFactor = 0.75, .maxHealthFactor = 1.25}},  // 4
    {.name = "Curse of Power", .description = "Increase all monsters and bosses damage by 25 % but decrease health by 25 %", .monster = {.damageFactor = 1.25, .maxHealthFactor = 0.75}},  // 5
    {.name = "Curse of Abyss", .description = "Reduce all monsters and bosses damage by 25 % but increase attack speed by 25 %", .monster = {.damageFactor = 0.75, .attackDelayFactor = 0.75}},  // 6
    {.name = "Curse of Strenght", .description = "Increase all monsters and bosses damage by 25 % but reduce attack speed by 25 %", .monster = {.damageFactor = 1.25, .attackDelayFactor = 1.25}},  // 7
    {.name = "Curse of Mental strenght", .description = "Reduce monsters and bosses attack speed by 25 % but increase health by 25 %", .monster = {.maxHealthFactor = 1.25, .attackDelayFactor = 1.25}},  // 8
    {.name = "Curse of Assassin", .description = "Increase monsters and bosses attack speed by 25 % but reduce health by  25 %", .monster = {.maxHealthFactor = 0.75, .attackDelayFactor = 0.75}},  // 9
    {.name = "Curse of Poison", .description = "All enemies apply poison on hit but reduce poison damage by 50 %", .hero = {.poisonTickShareOfMaxHealth = 0.005}, .run = {.everyBlowPoisons = true}},  // 10
    {.name = "Curse of Ancients", .description = "Reduce all monsters and bosses health, damage and attack speed by 10 %", .monster = {.damageFactor = 0.9, .maxHealthFactor = 0.9, .attackDelayFactor = 1.1}},  // 11
    {.name = "Thief gift", .description = "Receive 2 times more gold from chests", .run = {.doubleChestCoins = true}},  // 12
    {.name = "Knight gift", .description = "Potions restore 2 times more health but 50 % less mana", .potion = {.healthFactor = 2.0, .manaFactor = 0.5}},  // 13
    {.name = "Wizzard gift", .description = "Potions restore 2 times more mana but 50 % less health", .potion = {.healthFactor = 0.5, .manaFactor = 2.0}},  // 14
    {.name = "Gift of the rich", .description = "Monsters drop 25 % more gold", .run = {.killCoinsFactor = 1.25}},  // 15
    {.name = "Saboteur gift", .description = "Traps deal 50 % less damage ", .run = {.softTraps = true}},  // 16
    {.name = "Cannibal gift", .description = "After killing enemy restore 5 % of maximum health", .run = {.killHealthShareOfMaxHealth = 0.05f}},  // 17
    {.name = "Vampire gift", .description = "Restore 2 % of maximum health on hit", .hero = {.healthOnHitShareOfMaxHealth = 0.02}},  // 18
    {.name = "Alchemist gift", .description = "After killing enemy restore 5 mana", .run = {.killMana = 5}},  // 19
    {.name = "Hierophant gift", .description = "Restore 2 mana on hit", .hero = {.manaOnHitBonus = 2}},  // 20
    {.name = "Berserker gift", .description = "Reduce all heroes health by 25 % but increase damage by 25 %", .hero = {.maxHealthFactor = 0.75, .damageFactor = 1.25}},  // 21
    {.name = "Master gift", .description = "Increase attack speed, damage, health by 10 %", .hero = {.maxHealthFactor = 1.1, .damageFactor = 1.1, .attackDelayFactor = 0.9}},  // 22
    {.name = "Swiftness gift", .description = "Increase attack speed by 10 %", .hero = {.attackDelayFactor = 0.9}},  // 23
    {.name = "Strenght gift", .description = "Increase damage by 10 %", .hero = {.damageFactor = 1.1}},  // 24
    {.name = "Holy gift", .description = "Increase health by 10 %", .hero = {.maxHealthFactor = 1.1}},  // 25
    {.name = "Explorer gift", .description = "Restore 1 % of maximum heath every time you proceed to next floating island", .run = {.hopHealthShareOfMaxHealth = 0.01f}},  // 26
    {.name = "Prophet gift", .description = "Restore 1 mana every time you proceed to next floating islands", .run = {.hopMana = 1}},  // 27
    // It only takes effect for the Knight, the one hero whose damage intake reads damageReduction.
    {.name = "Spirit gift", .description = "Increase hero damage reduction by 10 %", .hero = {.damageReductionBonus = 0.1}},  // 28
    {.name = "Elder gift", .description = "Regenerate 1 % health every second", .hero = {.regenerationShareOfMaxHealth = 0.01}},  // 29
    {.name = "Underworld curse", .description = "Reduce bosses damage, health, attack speed by 25 %", .monster = {.damageFactor = 0.75, .maxHealthFactor = 0.75, .attackDelayFactor = 1.25, .bossesOnly = true}},  // 30
};
// clang-format on

const std::string kUnknown = "Unknown";
// Answers for every id without a row, so callers can apply its effects like those of any other
// entry and need no null check. It must stay below kUnknown: globals in one source file are
// initialised in order of definition, and these two strings are copied from that one.
const CurseEntry kNoCurse{.name = kUnknown, .description = kUnknown};

}  // namespace

// Ids start at 1 and the table at 0, so id 30 reads kCurses[29]. The id is stored nowhere in a
// row, only in the comment at its end; a row inserted in the middle would therefore shift every id
// after it. The reference stays valid while the program runs, but the strings are built at
// start-up, so a global in another source file should not call this from its initialiser.
const CurseEntry& curseEntry(int curseId) {
  // Rejecting 0 here matters as much as the upper bound, since it would otherwise index the table
  // at -1.
  if (curseId < 1 || curseId > kCurseCount) return kNoCurse;
  return kCurses[curseId - 1];
}

const std::string& curseName(int curseId) { return curseEntry(curseId).name; }

const std::string& curseDescription(int curseId) { return curseEntry(curseId).description; }

// Built from the number alone, without looking at the table: id 7 gives "Curse7.png". If a row is
// moved, its picture does not move with it, and the image files have to be renumbered to match.
std::string curseImageFile(int curseId) { return "Curse" + std::to_string(curseId) + ".png"; }

}  // namespace game
