#pragma once

#include <cmath>

namespace eng {

// The music players' volume curve: the volume the game sets (0 to 1) to the gain its samples get.
// Loudness follows the logarithm of the gain, so each tenfold of volume is a fixed step of
// kDecibelsPerDecade; below kQuietestVolume the gain falls in a straight line to silence at 0. A
// hundredth of full volume, the menu's own level, is then plainly audible under the effects
// instead of 40 dB down.
inline constexpr float kQuietestVolume = 0.01f;
inline constexpr float kDecibelsPerDecade = 5.0f;

inline float musicGain(float volume) {
  if (!(volume > 0)) return 0;
  if (volume >= 1) return 1;
  const float quietestGain = std::pow(10.0f, kDecibelsPerDecade * std::log10(kQuietestVolume) / 20.0f);
  if (volume < kQuietestVolume) return quietestGain * volume / kQuietestVolume;
  return std::pow(10.0f, kDecibelsPerDecade * std::log10(volume) / 20.0f);
}

}  // namespace eng
