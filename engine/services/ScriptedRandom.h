#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>

#include "engine/Services.h"

namespace eng {

// The random source of tests: hands out queued values first (`push({3, 97, 0})` forces the next
// three draws), then draws from its own copy of the C library's 48-bit generator, which yields the
// same numbers as lrand48 after the same seed (unseeded, the same as an unseeded lrand48).
class ScriptedRandom : public RandomSource {
 public:
  ScriptedRandom();
  explicit ScriptedRandom(long seedValue);

  void push(std::initializer_list<long> values);
  size_t queued() const { return queue_.size(); }

  long next() override;
  // Reseeds the fallback sequence; queued values stay queued.
  void seed(long seedValue) override;

 private:
  std::deque<long> queue_;
  uint64_t state_;
};

}  // namespace eng
