#pragma once

#include <cstdint>

#include "engine/Services.h"

namespace game {

// What every new island and its monster read from the save: the upgrades that weaken monsters, the
// day's curse and the chance of a gem. A run builds row after row while the save stays as it was,
// so a store that counts its changes is read again only once it has changed; one that does not is
// read every time.
class RowReadings {
 public:
  struct MonsterRules {
    int curseId = 0;
    double eternalCurse = 0;  // taken off every blow
    bool agingCurse = false;
    bool weaknessCurse = false;
  };
  static const MonsterRules& monsterRules(const eng::ProgressStore& store);
  // The width (in tenths of a percent of the content roll) of an island's gem band.
  static double gemChance(const eng::ProgressStore& store);
};

}  // namespace game
