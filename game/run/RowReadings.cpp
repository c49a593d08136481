#include "game/run/RowReadings.h"

#include "game/hub/UpgradeCatalogue.h"
#include "game/shell/StoreKeys.h"

namespace game {

bool RowReadings::Source::holds(const eng::ProgressStore& from) {
  const uint64_t now = from.revision();
  if (now != eng::ProgressStore::kUncounted && store == &from && revision == now) return true;
  store = &from;
  revision = now;
  return false;
}

// Kept for the game's one thread, as the pictures' names are.
const RowReadings::MonsterRules& RowReadings::monsterRules(const eng::ProgressStore& store) {
  static MonsterRules rules;
  static Source source;
  if (source.holds(store)) return rules;
  rules.curseId = store.getInteger(storeKey(StoreKey::CurseID), 0);
  const UpgradeLevels upgrades(store);
  rules.eternalCurse = upgrades.value(Upgrade::EternalCurse);
  rules.agingCurse = upgrades.owned(Upgrade::AgingCurse);
  rules.weaknessCurse = upgrades.owned(Upgrade::WeaknessCurse);
  return rules;
}

double RowReadings::gemChance(const eng::ProgressStore& store) {
  static double chance = 0;
  static Source source;
  if (source.holds(store)) return chance;
  chance = UpgradeLevels(store).value(Upgrade::Explorer);
  return chance;
}

}  // namespace game
