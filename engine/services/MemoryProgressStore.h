#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Services.h"

namespace eng {

// The progress store of tests: values in memory, and a record of the flushes, each with the keys
// set since the one before, so a test can say "one flush covers both curse keys".
class MemoryProgressStore : public ProgressStore {
 public:
  using Values = std::map<std::string, int32_t>;
  using KeySet = std::set<std::string>;

  explicit MemoryProgressStore(Values initial = {});

  int32_t getInteger(const std::string& key, int32_t defaultValue) const override;
  void setInteger(const std::string& key, int32_t value) override;
  // Records the flush (even one that fails). A failing flush keeps the keys pending.
  bool flush() override;

  // Makes later flushes fail (a full disk) until switched back; meanwhile the store cannot save.
  void setFlushFails(bool fails) { flushFails_ = fails; }
  bool canSave() const override { return !flushFails_; }
  // Counted, as the simulator's save is, so that the game's tests read through what it keeps.
  uint64_t revision() const override { return revision_; }

  const Values& values() const { return values_; }
  // Keys set since the last successful flush.
  const KeySet& keysSetSinceFlush() const { return pending_; }
  // Every flush so far, in order, with the keys it covered.
  const std::vector<KeySet>& flushes() const { return flushes_; }
  size_t flushCount() const { return flushes_.size(); }
  // Every set so far, in order, flushed or not.
  size_t setCount() const { return setCount_; }

 private:
  Values values_;
  KeySet pending_;
  std::vector<KeySet> flushes_;
  size_t setCount_ = 0;
  bool flushFails_ = false;
  uint64_t revision_;
};

}  // namespace eng
