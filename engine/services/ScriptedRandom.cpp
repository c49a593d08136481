#include "engine/services/ScriptedRandom.h"

namespace eng {

namespace {

// The generator's constants: X' = (a X + c) mod 2^48; a draw is the top 31 bits of X'.
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask48 = (1ULL << 48) - 1;
constexpr uint64_t kLowBitsAfterSeed = 0x330E;
constexpr uint64_t kUnseededState = 0x1234ABCD330EULL;

uint64_t stateFromSeed(long seedValue) {
  // Like srand48: the seed's low 32 bits become the state's high 32 bits.
  return (static_cast<uint64_t>(static_cast<uint32_t>(seedValue)) << 16) | kLowBitsAfterSeed;
}

}  // namespace

ScriptedRandom::ScriptedRandom() : state_(kUnseededState) {}

ScriptedRandom::ScriptedRandom(long seedValue) : state_(stateFromSeed(seedValue)) {}

void ScriptedRandom::push(std::initializer_list<long> values) { queue_.insert(queue_.end(), values); }

long ScriptedRandom::next() {
  if (!queue_.empty()) {
    const long value = queue_.front();
    queue_.pop_front();
    return value;
  }
  state_ = (kMultiplier * state_ + kIncrement) & kMask48;
  return static_cast<long>(state_ >> 17);
}

void ScriptedRandom::seed(long seedValue) { state_ = stateFromSeed(seedValue); }

}  // namespace eng
