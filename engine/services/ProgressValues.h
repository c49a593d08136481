#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace eng {

// The progress in memory, and what changed since it last matched what is stored (a file, the
// browser's storage). When the stored values turn out to be other than the ones these changes were
// made from (a save that could not be read at launch and can be now, a save another copy wrote),
// `rebase` puts the changes on top of what is stored instead of writing over it.
//
// How a changed key merges is the game's to say, per key:
//   AddChange   counts and balances: what is stored plus what the session added or spent
//   KeepLarger  records: the larger of the stored value and the session's
//   TakeLatest  choices (the hero, the day's curse): the session's value
// Keys the rules do not know add their change.
class ProgressValues {
 public:
  using Values = std::map<std::string, int32_t>;
  enum class MergeRule { AddChange, KeepLarger, TakeLatest };
  using MergeRules = std::function<MergeRule(const std::string& key)>;

  ProgressValues() = default;
  // Values as stored: nothing changed yet.
  explicit ProgressValues(Values stored) : values_(std::move(stored)) {}

  std::optional<int32_t> find(const std::string& key) const;
  // False when the key already held the value (nothing changes).
  bool set(const std::string& key, int32_t value);
  // Forgets a key altogether (a key given up to keep a save small); it is not a change to merge.
  void erase(const std::string& key);

  const Values& values() const { return values_; }
  bool hasChanges() const { return !storedOfChanged_.empty(); }
  // The changed keys, each with the value stored before its first change (none: it was not there).
  const std::map<std::string, std::optional<int32_t>>& changes() const { return storedOfChanged_; }

  // What was stored last: the values with every change undone.
  Values storedValues() const;
  // What is in memory is now what is stored.
  void markStored() { storedOfChanged_.clear(); }
  // Every value counts as changed from nothing (none of it is where it will be stored).
  void treatAllAsChanged();
  // `stored` is what is really stored: the values become it with the changes merged on top by
  // `rules`, and stay changed (they are still to be written) against `stored` as their new base.
  void rebase(const Values& stored, const MergeRules& rules);

 private:
  Values values_;
  std::map<std::string, std::optional<int32_t>> storedOfChanged_;
};

}  // namespace eng
