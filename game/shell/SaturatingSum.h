#pragma once

#include <climits>
#include <cstdint>

// Sums that end up in the progress store. A stored value is a 32-bit integer and the save file may
// hold anything in that range, so a sum that would pass either end stops there instead of
// wrapping round (a full purse must not turn into a debt).
namespace game {

inline int saturatingSum(int64_t a, int64_t b) {
  const int64_t sum = a + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

// A count raised by one, stopping at the top.
inline void raiseCount(int& count) { count = saturatingSum(count, 1); }

// Coins worked out in floating point, as a whole number that can be stored: truncated toward
// zero, never below 0 and never past the top (a conversion out of range would give nonsense).
inline int storableCoins(double coins) {
  if (!(coins > 0)) return 0;
  if (coins >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(coins);
}

// A whole number shown or dealt from a floating-point amount: truncated toward zero and held inside
// 32 bits (hostile upgrade levels can make a blow of 5e10; converting that directly is undefined).
inline int saturatingInt(double value) {
  if (!(value == value)) return 0;  // NaN
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace game
