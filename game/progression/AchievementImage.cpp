/*
 * Shows an achievement's picture, looked up by index in the catalogue, centred inside a small
 * frame.
 */
#include "game/progression/AchievementImage.h"

#include "game/progression/AchievementCatalogue.h"

namespace game {

AchievementImage::AchievementImage() = default;

AchievementImage* AchievementImage::create(int index) {
  auto* image = new (std::nothrow) AchievementImage();
  if (!image) return nullptr;
  if (!eng::autoreleaseIfInitialised(image, image->initWithFile("ButtonUISmall.png"))) return nullptr;
  // Must be set before getImage below, which reads this field and not the parameter.
  image->achievementIndex = index;

  if (eng::Sprite* picture = eng::Sprite::create(image->getImage())) {
    eng::Size frame = image->getContentSize();
    // Coins, chests, gems and potions are small objects: drawn smaller so that they read as such.
    bool smallObject = index >= 10 && index <= 13;
    // Scaled by width alone, so the proportions stay: a picture 40 wide in a frame 100 wide gets
    // 0.7 * 100 / 40 = 1.75.
    picture->setScale((smallObject ? 0.5f : 0.7f) * frame.width / picture->getContentSize().width);
    picture->setPosition(0.5f * frame.width, 0.5f * frame.height);
    image->addChild(picture, 100);
  }
  return image;
}

std::string AchievementImage::getImage() const {
  const AchievementEntry* entry = achievementEntry(achievementIndex);
  return entry ? entry->picture : "";
}

}  // namespace game
