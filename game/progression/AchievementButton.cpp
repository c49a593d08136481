/*
 * Builds one row of an achievements list out of a lifetime counter and the collected level saved
 * for it. The counter is read first, the level is worked out from it, and the count needed for the
 * next level from that, since each step reads a field set by the one before. The picture, bar and
 * texts are then laid out from those fields. Nothing here refreshes a finished row, so a later
 * change in the store does not show in it.
 */
#include "game/progression/AchievementButton.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressNode.h"
#include "game/progression/AchievementCatalogue.h"
#include "game/progression/AchievementImage.h"
#include "game/progression/TextFit.h"
#include "game/shell/StoreKeys.h"

namespace game {

namespace {
constexpr const char* kFont = "fonts/pixel.ttf";

// An index outside the table gets step 1, which keeps the threshold arithmetic on a positive step.
// As getCurrentCount gives 0 for such an index, the row then stands at level 0 with 1 still
// missing.
int stepOf(int index) {
  const AchievementEntry* entry = achievementEntry(index);
  return entry ? entry->step : 1;
}
}  // namespace

AchievementButton* AchievementButton::create(eng::Node* layer, eng::Vec2 position, int index,
                                             eng::ProgressStore& store) {
  auto* row = new (std::nothrow) AchievementButton();
  if (!row) return nullptr;
  row->progressStore = &store;
  row->parentLayer = layer;
  row->achievementIndex = index;
  row->currentCount = row->getCurrentCount();
  row->setName(kNodeName);
  row->collectedLevel = row->progressStore ? row->progressStore->getInteger(achievementRewardKey(index), 0) : 0;
  row->achievementLevel = row->getLevel();
  row->neededCount = row->getNeededCount(row->achievementLevel);
  if (!eng::autoreleaseIfInitialised(row, row->initWithFile("AchievementBackground.png"))) return nullptr;
  row->setPosition(position);
  // Has to follow initWithFile, because the whole layout is measured from the row's content size.
  row->createVisualElements();
  return row;
}

int AchievementButton::getCurrentCount() const {
  const AchievementEntry* entry = achievementEntry(achievementIndex);
  if (!progressStore || !entry) return 0;
  const std::string& key = storeKey(entry->counter);
  int count = progressStore->getInteger(key, 0);
  // Taken as it is, a counter of -10 with step 50 would put the bar at -20 percent and ask for 60
  // more.
  if (count < 0) {
    eng::logLine("Achievement counter %s holds %d: counted as 0", key.c_str(), count);
    return 0;
  }
  return count;
}

int AchievementButton::getLevel() const { return game::achievementLevel(currentCount, stepOf(achievementIndex)); }

int64_t AchievementButton::getNeededCount(int level) const {
  return achievementThreshold(stepOf(achievementIndex), static_cast<int64_t>(level) + 1);
}

std::string AchievementButton::getDescription() const {
  return achievementDescription(achievementIndex, neededCount - currentCount);
}

// getNeededCount(level - 1) is the threshold of the current level itself, so the bar starts empty
// at each new level. With step 50 and count 120 the level is 1, the span runs from 50 to 150, and
// the result is 70.
float AchievementButton::getProgressPercentage() const {
  double from = achievementLevel == 0 ? 0.0 : static_cast<double>(getNeededCount(achievementLevel - 1));
  double to = static_cast<double>(neededCount);
  if (to <= from) return 0;
  return static_cast<float>((currentCount - from) / (to - from) * 100.0);
}

void AchievementButton::createVisualElements() {
  const eng::Size size = getContentSize();
  const float rw = size.width;
  const float rh = size.height;

  barFrame = eng::Sprite::create("AchievementBar.png");
  if (barFrame) {
    barFrame->setPosition(0.6f * rw, 0.3f * rh);
    barFrame->setScale(0.65f * rw / barFrame->getContentSize().width);
    addChild(barFrame, 10);
  }
  if (eng::Sprite* fill = eng::Sprite::create("AchievementBarFill.png")) {
    progressBar = eng::ProgressNode::create(fill);
    if (progressBar) {
      progressBar->setType(eng::ProgressNode::Type::Bar);
      progressBar->setMidpoint(eng::Vec2(0, 0.1f));
      progressBar->setBarChangeRate(eng::Vec2(1, 0));
      progressBar->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
      progressBar->setPosition(eng::Vec2(0.6f * rw, 0.3f * rh));
      // The fill takes its scale from the frame's width, not its own, so the two images keep their
      // relative sizes. Only without a frame does the fill's own width decide.
      float across = 0.65f * rw / (barFrame ? barFrame->getContentSize().width : fill->getContentSize().width);
      progressBar->setScale(across, 0.9f * across);
      progressBar->setPercentage(getProgressPercentage());
      addChild(progressBar, 100);
    }
  }

  AchievementImage* picture = AchievementImage::create(achievementIndex);
  if (picture) {
    picture->setPosition(0.13f * rw, 0.5f * rh);
    picture->setScale(0.7f * rh / picture->getContentSize().height);
    addChild(picture, 100);
  }

  // The box is about 0.41 of the row height, roughly twice the font size; text that needs more
  // room is left to shrinkToFitBox.
  descriptionLabel = eng::Label::createWithTTF(getDescription(), kFont, rh / 5,
                                               eng::Size(0.65f * rw, 0.65f * rh / 64 * 40),
                                               eng::TextHAlign::Center, eng::TextVAlign::Center);
  if (descriptionLabel) {
    shrinkToFitBox(descriptionLabel);
    descriptionLabel->setPosition(0.6f * rw, 0.65f * rh);
    addChild(descriptionLabel, 300);
  }

  // The level number is a child of the picture and placed in its coordinates, so a row without a
  // picture shows no level.
  if (picture) {
    levelLabel = eng::Label::createWithTTF(std::to_string(achievementLevel), kFont, 0.2f * rh);
    if (levelLabel) {
      // In the picture's bottom-right corner, inside the frame's window.
      levelLabel->setAnchorPoint(eng::Vec2(1, 0));
      levelLabel->setPosition(0.85f * picture->getContentSize().width, 0.15f * picture->getContentSize().height);
      picture->addChild(levelLabel, 100);
    }
  }
}

}  // namespace game
