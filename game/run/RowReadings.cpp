/*
 * Keeps the save's monster rules and gem chance in function statics, and reads them again only
 * when the matching StoreReading no longer holds for the store.
 */
#include "game/run/RowReadings.h"

#include "game/hub/UpgradeCatalogue.h"
#include "game/shell/StoreKeys.h"

namespace game {

// Kept for the game's one thread, as the pictures' names are.
const RowReadings::MonsterRules& RowReadings::monsterRules(const eng::ProgressStore& store) {
  // Callers get a reference to this one object, so a later refresh changes what they see; copy it
  // to keep old values.
  static MonsterRules rules;
  static eng::StoreReading source;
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
  static eng::StoreReading source;
  if (source.holds(store)) return chance;
  chance = UpgradeLevels(store).value(Upgrade::Explorer);
  return chance;
}

}  // namespace game
