/*
 * Keeps progress in a map and logs the pending keys at each flush.
 */
#include "engine/services/MemoryProgressStore.h"

namespace eng {

MemoryProgressStore::MemoryProgressStore(Values initial) : values_(std::move(initial)), revision_(freshRevision()) {}

int32_t MemoryProgressStore::getInteger(const std::string& key, int32_t defaultValue) const {
  const auto found = values_.find(key);
  return found == values_.end() ? defaultValue : found->second;
}

void MemoryProgressStore::setInteger(const std::string& key, int32_t value) {
  values_[key] = value;
  pending_.insert(key);
  ++setCount_;
  revision_ = freshRevision();
}

bool MemoryProgressStore::flush() {
  // Recorded before the outcome is known: set a, failed flush, set b, flush gives {a}, then {a,
  // b}.
  flushes_.push_back(pending_);
  if (flushFails_) return false;
  pending_.clear();
  return true;
}

}  // namespace eng
