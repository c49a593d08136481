/*
 * Builds an information panel for one skill of a hero and slides it into and out of a layer.
 * create() stores the hero and skill before it builds the children, because the icon and both
 * texts are looked up by them. The panel does not listen for touches itself: its user adds it to
 * the layer, asks isCloseTouch() and calls removeTable() to end it.
 */
#include "game/hub/HeroSkillTable.h"

#include <algorithm>
#include <new>

#include "engine/Action.h"
#include "engine/Label.h"
#include "game/hub/HeroChangeScreenSkill.h"
#include "game/hub/SkillCatalogue.h"
#include "game/widgets/PanelVeil.h"

namespace game {

namespace {
constexpr const char* kFont = "fonts/pixel.ttf";
constexpr float kHeightOfLayer = 0.2f;
// With its close button standing out at its right, the panel keeps to the width it has on a 9:16
// screen, so that the button stays on narrower screens too.
constexpr float kMostWidthOfLayer = 0.72f;
constexpr double kSlideSeconds = 0.5;
}  // namespace

HeroSkillTable* HeroSkillTable::create(eng::Node* layer, int hero, int skill) {
  auto* table = new (std::nothrow) HeroSkillTable();
  if (!table) return nullptr;
  if (!eng::autoreleaseIfInitialised(table, layer && table->initWithFile("SkillTable.png"))) return nullptr;
  table->layer = layer;
  table->heroType = hero;
  table->skillNumber = skill;
  eng::Size screen = layer->getContentSize();
  const eng::Size image = table->getContentSize();
  // The smaller scale wins. For an 800x400 image on a 1080x1920 layer, the height gives 384 / 400
  // = 0.96 and the width 777.6 / 800 = 0.972, so 0.96 is used; on a layer 900 wide the width gives
  // 0.81 and decides.
  table->setScale(std::min(kHeightOfLayer * screen.height / image.height, kMostWidthOfLayer * screen.width / image.width));
  // Starts one layer height below its resting place: on a layer 1920 high the centre moves from
  // -960 to 960, the middle.
  table->setPosition(screen.width / 2, -screen.height / 2);
  table->runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, screen.height)));
  table->createInitialElements();
  return table;
}

void HeroSkillTable::createInitialElements() {
  PanelVeil::create(this);
  const float w = getContentSize().width;
  const float h = getContentSize().height;

  if (HeroChangeScreenSkill* icon = HeroChangeScreenSkill::create(this, eng::Vec2(0.15f * w, 0.75f * h), heroType,
                                                                  skillNumber)) {
    // Replaces the scale set by create(), so the frame is a quarter of the table's height instead
    // of 0.1755 of it.
    icon->setScale(0.25f * h / icon->getContentSize().height);
    addChild(icon, 100);
  }

  closeButton = eng::Sprite::create("ButtonClose.png");
  if (closeButton) {
    closeButton->setAnchorPoint(eng::Vec2(0, 0.5f));
    closeButton->setPosition(w, 0.85f * h);
    closeButton->setScale(0.3f * h / closeButton->getContentSize().height);
    addChild(closeButton, 200);
  }

  if (eng::Sprite* namePlate = eng::Sprite::create("NameField.png")) {
    namePlate->setPosition(0.55f * w, 0.75f * h);
    namePlate->setScale(0.6f * w / namePlate->getContentSize().width);
    addChild(namePlate, 300);
    // The label is a child of the plate, so it is laid out in the plate's unscaled size and scales
    // with it.
    eng::Size plate = namePlate->getContentSize();
    if (eng::Label* name = eng::Label::createWithTTF(getSkillName(), kFont, 0.7f * plate.height)) {
      name->setPosition(plate.width / 2, plate.height / 2);
      namePlate->addChild(name);
    }
  }

  if (eng::Sprite* descriptionPlate = eng::Sprite::create("DecsriptionField.png")) {
    descriptionPlate->setPosition(0.5f * w, 0.35f * h);
    descriptionPlate->setScale(0.8f * w / descriptionPlate->getContentSize().width);
    addChild(descriptionPlate, 300);
    eng::Size plate = descriptionPlate->getContentSize();
    if (eng::Label* description =
            eng::Label::createWithTTF(getDescription(), kFont, 0.228f * plate.height,
                                      eng::Size(0.9f * plate.width, 0.8f * plate.height), eng::TextHAlign::Center,
                                      eng::TextVAlign::Center)) {
      description->setPosition(plate.width / 2, plate.height / 2);
      descriptionPlate->addChild(description);
    }
  }
}

const std::string& HeroSkillTable::getSkillName() const { return skillName(heroType, skillNumber); }

const std::string& HeroSkillTable::getDescription() const { return skillDescription(heroType, skillNumber); }

void HeroSkillTable::removeTable() {
  // A slide-in still running would add its upward move to the downward one.
  stopAllActions();
  const float height = layer ? layer->getContentSize().height : 0;
  runAction(eng::Sequence::make(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -height)), eng::RemoveSelf::create()));
}

bool HeroSkillTable::isCloseTouch(eng::Vec2 worldLocation) const {
  // The button's box is in the table's space, so the world point has to be converted first.
  return closeButton && closeButton->getBoundingBox().containsPoint(convertToNodeSpace(worldLocation));
}

}  // namespace game
