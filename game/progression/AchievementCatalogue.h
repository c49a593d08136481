#pragma once

#include <cstdint>
#include <string>

#include "game/shell/StoreKeys.h"

// The twenty lifetime achievements and their level rule. An achievement with step D reaches level n
// when its counter c is at least D * n * (n + 1) / 2: levels 1, 2, 3 ... need D, 3D, 6D ..., so every
// level is one step wider than the one before, and there is no last level. Every level is worth a gem.
namespace game {

struct AchievementEntry {
  StoreKey counter;               // the lifetime counter it watches
  const char* descriptionFormat;  // filled with the count still missing to the next level
  const char* picture;
  int step;                       // D
};

// Null outside 0..19.
const AchievementEntry* achievementEntry(int index);

// The count at which the level rule first gives `level` (D * level * (level + 1) / 2). Exact for
// every level a 32-bit counter can reach, hence 64 bits: the next threshold above a counter near
// 2^31 is itself above 2^31.
int64_t achievementThreshold(int step, int64_t level);

// The largest n >= 0 with count >= threshold(n); 0 for a negative count or a step below 1.
int achievementLevel(int64_t count, int step);

// The description format of the index filled with `missing`; empty outside 0..19.
std::string achievementDescription(int index, int64_t missing);

}  // namespace game
