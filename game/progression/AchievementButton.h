#pragma once

#include <cstdint>
#include <string>

#include "engine/Services.h"
#include "engine/Sprite.h"

namespace eng {
class Label;
class ProgressNode;
}  // namespace eng

namespace game {

// One row of the achievements panel: picture, level, the count still missing to the next level and
// a bar of the way there. Everything is read from the store once, when the row is built.
class AchievementButton : public eng::Sprite {
 public:
  static constexpr const char* kNodeName = "ACHIEVEMENTBUTTON";

  // Null when the row image cannot be loaded.
  static AchievementButton* create(eng::Node* layer, eng::Vec2 position, int index, eng::ProgressStore& store);

  // The counter of the index; a negative (broken) value counts as 0.
  int getCurrentCount() const;
  int getLevel() const;
  // The count at which `level` + 1 is reached.
  int64_t getNeededCount(int level) const;
  std::string getDescription() const;
  // 0..100: the share of the way from the current level's threshold to the next.
  float getProgressPercentage() const;
  void createVisualElements();

  int collectedLevel = 0;
  int achievementLevel = 0;
  int achievementIndex = 0;
  eng::ProgressStore* progressStore = nullptr;
  eng::Node* parentLayer = nullptr;  // not owned
  eng::Sprite* barFrame = nullptr;
  eng::ProgressNode* progressBar = nullptr;
  eng::Label* levelLabel = nullptr;
  eng::Label* descriptionLabel = nullptr;
  int currentCount = 0;
  int64_t neededCount = 0;  // above 2^31 for counters near the top of their range
};

}  // namespace game
