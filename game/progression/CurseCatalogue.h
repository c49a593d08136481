#pragma once

#include <string>

// The thirty daily modifiers: ids 1 to 11 are curses, 12 to 29 gifts, 30 a curse on bosses.
// The rules that each one changes live with those rules; here are only the names and texts the
// curse panel shows.
namespace game {

inline constexpr int kCurseCount = 30;

// "Unknown" for an id outside 1..30.
const std::string& curseName(int curseId);
const std::string& curseDescription(int curseId);
// "Curse<id>.png", also for ids outside the table (the picture then does not exist).
std::string curseImageFile(int curseId);

}  // namespace game
