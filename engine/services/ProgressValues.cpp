/*
 * Tracks values together with the stored value each changed key started from. Setting a key
 * records that base once, and rebasing uses it to work out what the session changed and to replay
 * it over other stored values.
 */
#include "engine/services/ProgressValues.h"

#include <algorithm>
#include <limits>

namespace eng {

namespace {

int32_t saturated(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::optional<int32_t> ProgressValues::find(const std::string& key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool ProgressValues::set(const std::string& key, int32_t value) {
  auto [entry, isNew] = values_.try_emplace(key, value);
  // Only the first base is kept, so setting a key from 5 to 7 and back to 5 still leaves it
  // changed.
  if (!isNew && entry->second == value) return false;
  // The first change of a key since it was stored remembers what was stored.
  storedOfChanged_.try_emplace(key, isNew ? std::nullopt : std::optional<int32_t>(entry->second));
  entry->second = value;
  return true;
}

void ProgressValues::erase(const std::string& key) {
  values_.erase(key);
  storedOfChanged_.erase(key);
}

ProgressValues::Values ProgressValues::storedValues() const {
  Values stored = values_;
  for (const auto& [key, before] : storedOfChanged_) {
    if (before) {
      stored[key] = *before;
    } else {
      stored.erase(key);
    }
  }
  return stored;
}

void ProgressValues::treatAllAsChanged() {
  storedOfChanged_.clear();
  // With no base, a later AddChange merge counts the whole value as added.
  for (const auto& [key, value] : values_) storedOfChanged_.emplace(key, std::nullopt);
}

void ProgressValues::rebase(const Values& stored, const MergeRules& rules) {
  Values merged = stored;
  std::map<std::string, std::optional<int32_t>> newBases;
  for (const auto& [key, before] : storedOfChanged_) {
    const auto now = values_.find(key);
    if (now == values_.end()) continue;
    const auto there = stored.find(key);
    const std::optional<int32_t> storedNow =
        there == stored.end() ? std::nullopt : std::optional<int32_t>(there->second);
    const MergeRule rule = rules ? rules(key) : MergeRule::AddChange;
    int32_t value = now->second;
    if (storedNow && rule == MergeRule::AddChange) {
      // With base 100, 130 in memory and 50 stored, the change of 30 gives 80. The sum is 64-bit
      // so that it can be clamped rather than overflow.
      value = saturated(int64_t(*storedNow) + int64_t(now->second) - int64_t(before.value_or(0)));
    } else if (storedNow && rule == MergeRule::KeepLarger) {
      value = std::max(*storedNow, now->second);
    }
    merged[key] = value;
    // The new base is what the merge started from, so rebasing again on the same stored values
    // adds nothing twice: 50 + 80 - 50 is still 80.
    newBases.emplace(key, storedNow);
  }
  values_ = std::move(merged);
  storedOfChanged_ = std::move(newBases);
}

}  // namespace eng
