#include "game/shell/StoreMergeRules.h"

#include "game/shell/StoreKeys.h"

namespace game {

namespace {

using Rule = eng::ProgressValues::MergeRule;

struct KeyRule {
  StoreKey key;
  Rule rule;
};

// The keys that do not add; every other key (counters, balances, upgrade levels) adds its change.
constexpr KeyRule kRules[] = {
    {StoreKey::Highscore, Rule::KeepLarger},  {StoreKey::LevelsCompleted, Rule::KeepLarger},
    {StoreKey::SelectedHero, Rule::TakeLatest}, {StoreKey::CurseDay, Rule::TakeLatest},
    {StoreKey::CurseID, Rule::TakeLatest},
};

}  // namespace

eng::ProgressValues::MergeRule storeMergeRule(const std::string& key) {
  for (const KeyRule& entry : kRules)
    if (storeKey(entry.key) == key) return entry.rule;
  for (int index = 0; index < kAchievementCount; ++index)
    if (achievementRewardKey(index) == key) return Rule::KeepLarger;
  return Rule::AddChange;
}

}  // namespace game
