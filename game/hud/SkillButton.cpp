/*
 * Builds a skill button as a frame with three children: the picture, the cost and a radial shade
 * for the cooldown. The factory stores the hero type, skill number and costs first, because
 * createImage picks the image file and the cost from them. A missing picture, font or shade image
 * leaves out that child alone. The countdown runs in manageSkill, which writes to the shade built
 * here.
 */
#include "game/hud/SkillButton.h"

#include <new>

#include "engine/services/Format.h"

namespace game {

namespace {

constexpr float kHeightFraction = 0.13f;
constexpr float kPictureFit = 0.95f;
// A negative order draws a child before its parent. Picture and shade share this value, so the
// shade lies on top because it is added later.
constexpr int kBehindFrameZ = -2;
constexpr int kCostZ = 300;
constexpr uint8_t kOverlayOpacity = 100;
// The skill that is paid in health: hero type 3 (Warrior), skill 2.
constexpr int kHealthCostHero = 3;
constexpr int kHealthCostSkill = 2;

}  // namespace

SkillButton* SkillButton::create(eng::Node* layer, eng::Vec2 position, int heroType, int skillNumber, int manaCost,
                                 int healthCost) {
  auto* button = new (std::nothrow) SkillButton();
  if (!button) return nullptr;
  if (!eng::autoreleaseIfInitialised(button, layer && button->initWithFile("SkillButton.png"))) return nullptr;
  button->layer = layer;
  button->heroType = heroType;
  button->skillNumber = skillNumber;
  button->manaCost = manaCost;
  button->healthCost = healthCost;
  button->setPosition(position);
  button->setScale(kHeightFraction * layer->getContentSize().height / button->getContentSize().height);
  button->createImage();
  return button;
}

bool SkillButton::showsHealthCost() const { return heroType == kHealthCostHero && skillNumber == kHealthCostSkill; }

// Hero type 3 with skill 2 loads Skill32.png and shows the health cost. The children are laid out
// in the button's unscaled size.
void SkillButton::createImage() {
  eng::Size size = getContentSize();

  // The picture shows through the frame, behind it.
  picture = eng::Sprite::create(eng::formatString("Skill%d%d.png", heroType, skillNumber));
  if (picture) {
    eng::Size pictureSize = picture->getContentSize();
    picture->setPosition(0.5f * size.width, 0.5f * size.height);
    // Width and height are scaled separately, so a picture of other proportions is stretched to
    // fit.
    picture->setScale(kPictureFit * size.width / pictureSize.width, kPictureFit * size.height / pictureSize.height);
    addChild(picture, kBehindFrameZ);
  }

  bool health = showsHealthCost();
  costLabel = eng::Label::createWithTTF(eng::formatString("%d", health ? healthCost : manaCost), "fonts/pixel.ttf",
                                        0.25f * size.height);
  if (costLabel) {
    costLabel->setPosition(0.5f * size.width, -0.05f * size.height);
    costLabel->setColor(health ? kHealthCostColor : kManaCostColor);
    addChild(costLabel, kCostZ);
  }

  if (eng::Sprite* shade = eng::Sprite::create("Cooldown.png")) {
    cooldownOverlay = eng::ProgressNode::create(shade);
    eng::Size shadeSize = shade->getContentSize();
    cooldownOverlay->setType(eng::ProgressNode::Type::Radial);
    cooldownOverlay->setReverseDirection(true);
    cooldownOverlay->setMidpoint(eng::Vec2(0.5f, 0.5f));
    cooldownOverlay->setAnchorPoint(eng::Vec2(0, 0));
    cooldownOverlay->setPosition(0, 0);
    cooldownOverlay->setScale(kPictureFit * size.width / shadeSize.width, kPictureFit * size.height / shadeSize.height);
    cooldownOverlay->setTag(kOverlayTag);
    cooldownOverlay->setOpacity(kOverlayOpacity);
    // An empty shade matches a button that starts ready; manageSkill later passes the cooldown,
    // from 100 down to 0, straight in as the percentage.
    cooldownOverlay->setPercentage(0);
    addChild(cooldownOverlay, kBehindFrameZ);
  }
}

}  // namespace game
