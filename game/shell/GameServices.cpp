/*
 * Builds the one sound player that copies share, and lets a vibration through only when device and
 * setting both allow it.
 */
#include "game/shell/GameServices.h"

namespace game {

// Without both a sound service and a store, audio_ stays null and audio() must not be called.
GameServices::GameServices(const eng::ServiceSet& set)
    : set_(set),
      audio_(set.audio && set.store ? std::make_shared<SettingsAudio>(*set.audio, Settings(*set.store, set.preferences))
                                    : nullptr) {}

void GameServices::vibrate(int milliseconds) const {
  if (deviceCanVibrate() && settings().vibration()) set_.vibrator->vibrate(milliseconds);
}

}  // namespace game
