/*
 * Draws a skill's icon as a frame sprite with the skill's picture as a child behind it. create()
 * stores the hero and skill before createImage(), which looks the picture up by them;
 * changeSkill() later swaps the texture in place, so the icon node itself stays. A null
 * skillPicture means that no picture is shown, and the next changeSkill() tries to build one.
 */
#include "game/hub/HeroChangeScreenSkill.h"

#include <new>

#include "engine/Director.h"
#include "game/hub/SkillCatalogue.h"

namespace game {

namespace {
// 0.13 of the parent's height, enlarged by 1.35.
constexpr float kHeightOfParent = 0.13f * 1.35f;
constexpr float kPictureFraction = 0.95f;
}  // namespace

HeroChangeScreenSkill* HeroChangeScreenSkill::create(eng::Node* parent, eng::Vec2 position, int hero, int skill) {
  auto* icon = new (std::nothrow) HeroChangeScreenSkill();
  if (!icon) return nullptr;
  if (!eng::autoreleaseIfInitialised(icon, parent && icon->initWithFile("SkillButton.png"))) return nullptr;
  icon->heroType = hero;
  icon->skillNumber = skill;
  icon->setPosition(position);
  // With a parent 400 high and a frame image 100 high, the scale is 0.1755 * 400 / 100 = 0.702.
  icon->setScale(kHeightOfParent * parent->getContentSize().height / icon->getContentSize().height);
  icon->createImage();
  return icon;
}

void HeroChangeScreenSkill::createImage() {
  skillPicture = eng::Sprite::create(skillPictureFile(heroType, skillNumber));
  if (!skillPicture) {
    eng::logLine("Hero %d, skill %d: no skill picture", heroType, skillNumber);
    return;
  }
  eng::Size size = getContentSize();
  eng::Size own = skillPicture->getContentSize();
  skillPicture->setPosition(size.width / 2, size.height / 2);
  skillPicture->setScale(kPictureFraction * size.width / own.width, kPictureFraction * size.height / own.height);
  // Behind the frame, seen through its window.
  addChild(skillPicture, -2);
}

void HeroChangeScreenSkill::changeSkill(int hero) {
  heroType = hero;
  if (!skillPicture) {
    createImage();
    return;
  }
  if (!skillPicture->setTexture(skillPictureFile(heroType, skillNumber))) {
    // Better no picture than another hero's.
    eng::logLine("Hero %d, skill %d: no skill picture", heroType, skillNumber);
    removeChild(skillPicture);
    skillPicture = nullptr;
    return;
  }
  // The new picture may have another size than the old one, so the scale is worked out again.
  eng::Size size = getContentSize();
  eng::Size own = skillPicture->getContentSize();
  skillPicture->setScale(kPictureFraction * size.width / own.width, kPictureFraction * size.height / own.height);
}

}  // namespace game
