/*
 * Builds the hero panel, slides it in and out, and turns each touch into one result for the
 * caller. selectedHero ties it together: create reads it from the store, a touch on a frame
 * changes it in memory only, and "Select" writes it back and closes the panel. While a skill's
 * information panel is open, skillInfoOpen and skillInfoPanel are set together and block the other
 * controls. Once closing_ is set, no touch is answered.
 */
#include "game/shell/TouchGeometry.h"
#include "game/hub/HeroChangeScreen.h"

#include <algorithm>
#include <new>

#include "engine/Director.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "game/hub/HeroChangeScreenSkill.h"
#include "game/hub/HeroSkillTable.h"
#include "game/hub/SkillCatalogue.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/PanelLayout.h"
#include "game/widgets/PanelVeil.h"

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr float kHeightOfLayer = 0.3f;
// On screens narrower than 9:16 the height share would make the panel wider than the screen;
// there it takes the width it has on a 9:16 screen instead.
constexpr float kMostWidthOfLayer = 0.8f;
constexpr double kSlideSeconds = 0.5;
// Rows and columns are fractions of the panel's own height and width: on an image of 600 by 400
// the first skill icon is centred at (120, 170).
constexpr float kFrameRowY = 0.75f;
constexpr float kFrameColumns[kHeroCount] = {0.2f, 0.5f, 0.8f};
constexpr float kSkillRowY = 0.425f;
constexpr float kSkillColumns[kSkillsPerHero] = {0.2f, 0.4f, 0.6f, 0.8f};


}  // namespace

HeroChangeScreen* HeroChangeScreen::create(eng::Node* layer, const GameServices& services) {
  auto* panel = new (std::nothrow) HeroChangeScreen(services);
  if (!panel) return nullptr;
  if (!eng::autoreleaseIfInitialised(panel, layer && panel->initWithFile("GameOverTable.png"))) return nullptr;
  panel->layer = layer;
  int stored = services.store().getInteger(storeKey(StoreKey::SelectedHero), 1);
  if (stored < 1 || stored > kHeroCount) {
    // The menu repairs the key before the hub opens; should it still be off, show the Knight.
    eng::logLine("Stored hero %d is not a hero; the panel shows the Knight", stored);
    // Only the copy in memory is corrected; the store keeps its value until "Select" is touched.
    // An out-of-range number would match no frame, leaving none tinted.
    stored = 1;
  }
  panel->selectedHero = stored;

  eng::Size screen = layer->getContentSize();
  const eng::Size image = panel->getContentSize();
  // The smaller factor wins, so neither share is exceeded. With a 600 by 400 image, a 900 by 1600
  // screen gives 1.2 both ways, while 720 by 1600 gives 1.2 and 0.96, so the width decides.
  panel->setScale(std::min(kHeightOfLayer * screen.height / image.height, kMostWidthOfLayer * screen.width / image.width));
  // The start is one full screen height below the centre, and the slide covers exactly that: on a
  // screen 1600 high the panel goes from -800 to 800.
  panel->setPosition(screen.width / 2, -screen.height / 2);
  panel->runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, screen.height)));
  // Needs selectedHero to be settled already, since the skill icons are created for that hero.
  panel->createInitialElements();
  return panel;
}

void HeroChangeScreen::createInitialElements() {
  PanelVeil::create(this);
  const float w = getContentSize().width;
  const float h = getContentSize().height;

  // Pointers to the members let one loop fill all three by hero number, which starts at 1 while
  // the array starts at 0. A frame whose image fails stays null, and its hero is skipped here and
  // when tinting.
  eng::Sprite** frames[kHeroCount] = {&knightFrame, &mageFrame, &warriorFrame};
  for (int hero = 1; hero <= kHeroCount; ++hero) {
    eng::Sprite* frame = eng::Sprite::create("ButtonUISmall.png");
    *frames[hero - 1] = frame;
    if (!frame) continue;
    eng::Size box = frame->getContentSize();
    frame->setPosition(kFrameColumns[hero - 1] * w, kFrameRowY * h);
    frame->setScale(0.25f * h / box.height);
    addChild(frame, 200);
    if (eng::Sprite* picture = eng::Sprite::create(heroPictureFile(hero))) {
      const float pictureHeight = picture->getContentSize().height;
      // The picture is the frame's child, so it is placed and sized in the frame's unscaled box,
      // not in the panel's w and h.
      picture->setPosition(box.width / 2, box.height / 2);
      picture->setScale(0.8f * box.width / pictureHeight, 0.8f * box.height / pictureHeight);
      frame->addChild(picture, 100);
    }
  }

  if (eng::Sprite* divider = eng::Sprite::create("Bar.png")) {
    divider->setPosition(0.5f * w, 0.575f * h);
    divider->setScale(0.8f * w / divider->getContentSize().width);
    addChild(divider, 200);
  }

  for (int skill = 1; skill <= kSkillsPerHero; ++skill) {
    HeroChangeScreenSkill* icon =
        HeroChangeScreenSkill::create(this, eng::Vec2(kSkillColumns[skill - 1] * w, kSkillRowY * h), selectedHero, skill);
    skillIcons[static_cast<size_t>(skill - 1)] = icon;
    if (icon) addChild(icon, 200);
  }

  selectButton = ButtonLong::create(this, eng::Vec2(0.5f * w, 0.2f * h), "Select");
  if (selectButton) addChild(selectButton, 300);

  // The title plate sits on the top edge.
  if (eng::Sprite* plate = eng::Sprite::create("TextFrame.png")) {
    plate->setScale(0.25f * h / plate->getContentSize().height);
    // Anchored at the middle of its lower edge, the plate stands on y = h and extends upwards,
    // whatever its scale.
    plate->setAnchorPoint(eng::Vec2(0.5f, 0));
    plate->setPosition(0.5f * w, h);
    addChild(plate, 200);
    // The title's size and rise follow the plate's height, as on the other panels.
    const float plateHeight = titleFrameHeight(*plate);
    if (eng::Label* title = eng::Label::createWithTTF("Select hero", kFont, 0.5f * plateHeight)) {
      title->setPosition(0.5f * w, h + 0.6f * plateHeight);
      addChild(title, 300);
    }
  }

  // Comes last because it works on the frames and icons made above; without it no frame would show
  // the stored pick until the player touched one.
  changeSelectedHero();
}

void HeroChangeScreen::changeSelectedHero() {
  eng::Sprite* frames[kHeroCount] = {knightFrame, mageFrame, warriorFrame};
  for (int hero = 1; hero <= kHeroCount; ++hero)
    if (frames[hero - 1]) frames[hero - 1]->setColor(hero == selectedHero ? kPickedTint : kOtherTint);
  for (HeroChangeScreenSkill* icon : skillIcons)
    if (icon) icon->changeSkill(selectedHero);
}

void HeroChangeScreen::removeTable() {
  // Once on its way out the panel answers no touch, whoever closed it.
  closing_ = true;
  // Ends a rise still in progress, which would otherwise run against the slide down. The way out
  // is a full screen height from wherever the panel is, so it also clears the screen when closed
  // halfway up.
  stopAllActions();
  const float height = layer ? layer->getContentSize().height : 0;
  runAction(eng::Sequence::make(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -height)), eng::RemoveSelf::create()));
}

// The checks run in order and the first match answers: closing, information panel, "Select", hero
// frames, skill icons.
HeroChangeScreen::TouchResult HeroChangeScreen::touch(eng::Vec2 worldLocation) {
  if (closing_) return TouchResult::Nothing;

  if (skillInfoOpen) {
    // Touches beside the close button are swallowed here, so the controls underneath cannot react.
    if (!skillInfoPanel || !skillInfoPanel->isCloseTouch(worldLocation)) return TouchResult::Nothing;
    click();
    if (selectButton) selectButton->changeToCanBePressed();
    skillInfoOpen = false;
    skillInfoPanel->removeTable();
    // The information panel removes itself after sliding away, so the pointer is dropped now
    // rather than left dangling.
    skillInfoPanel = nullptr;
    return TouchResult::SkillInfoClosed;
  }

  // The panel's controls are placed in its own coordinates, so the touch is converted for them;
  // isCloseTouch above takes the world location.
  const eng::Vec2 location = convertToNodeSpace(worldLocation);
  if (holds(selectButton, location)) {
    click();
    eng::ProgressStore& store = services_.store();
    store.setInteger(storeKey(StoreKey::SelectedHero), selectedHero);
    // Flushed before the panel starts to leave, so the pick is already handed to storage when the
    // caller sees Selected.
    store.flush();
    removeTable();
    return TouchResult::Selected;
  }

  const eng::Sprite* frames[kHeroCount] = {knightFrame, mageFrame, warriorFrame};
  for (int hero = 1; hero <= kHeroCount; ++hero) {
    if (!holds(frames[hero - 1], location)) continue;
    click();
    // Touching the hero already picked takes the same path and also reports HeroPicked.
    selectedHero = hero;
    changeSelectedHero();
    return TouchResult::HeroPicked;
  }

  for (int skill = 1; skill <= kSkillsPerHero; ++skill) {
    if (!holds(skillIcons[static_cast<size_t>(skill - 1)], location)) continue;
    click();
    // Built before any state changes, so a failure leaves "Select" and the flags as they were and
    // the player can carry on.
    HeroSkillTable* info = layer ? HeroSkillTable::create(layer, selectedHero, skill) : nullptr;
    if (!info || !info->closeButton) {
      // Without its close button the information panel could never be left (it is not added, so
      // the release pool frees it).
      eng::logLine("The skill information panel could not be built");
      return TouchResult::Nothing;
    }
    if (selectButton) selectButton->changeToCanNotBePressed();
    skillInfoOpen = true;
    skillInfoPanel = info;
    // Added to the layer rather than to this panel, so it takes on neither this panel's scale nor
    // its slide.
    layer->addChild(info, kSkillInfoZ);
    return TouchResult::SkillInfoOpened;
  }
  return TouchResult::Nothing;
}

}  // namespace game
