#pragma once

#include <string>

#include "engine/Sprite.h"

namespace game {

// An achievement's picture in a small frame, as its row shows it.
class AchievementImage : public eng::Sprite {
 public:
  // Null when the frame image cannot be loaded (a missing picture just leaves the frame empty).
  static AchievementImage* create(int index);
  std::string getImage() const;

  int achievementIndex = 0;

 public:
  AchievementImage();
};

}  // namespace game
