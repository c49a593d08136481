#pragma once

#include "engine/Director.h"

namespace game {

// The services the game's scenes and pieces are given when they are made: the save, sound, ads,
// the browser, the log, the random source and the local clock. A copy is small (the pointers of
// the director's service set); none of the services is owned.
class GameServices {
 public:
  explicit GameServices(const eng::ServiceSet& set) : set_(set) {}

  eng::ProgressStore& store() const { return *set_.store; }
  eng::AudioPlayer& audio() const { return *set_.audio; }
  eng::AdService& ads() const { return *set_.ads; }
  eng::Browser& browser() const { return *set_.browser; }
  eng::DebugLog& log() const { return *set_.log; }
  eng::RandomSource& random() const { return *set_.random; }
  eng::LocalClock& clock() const { return *set_.clock; }

  // One draw from 0 to modulo - 1: how the game rolls every die.
  long randomBelow(long modulo) const { return set_.random->next() % modulo; }

 private:
  eng::ServiceSet set_;
};

}  // namespace game
