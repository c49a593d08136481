/*
 * Builds the pause panel and animates it in and out. The factory makes a transparent node as large
 * as the layer, stores the two amounts and then builds the visible content inside a background
 * sprite that starts below the screen. Positions and sizes inside the background are shares of its
 * own unscaled size, so its one scale fits the whole panel to the screen. Leaving moves the outer
 * node instead of the background.
 */
#include "game/hud/PauseTable.h"

#include <new>

#include "engine/Action.h"
#include "engine/Label.h"
#include "game/widgets/SmallField.h"
#include "game/widgets/PanelVeil.h"

namespace game {

namespace {

constexpr int kContentZ = 100;
constexpr int kTitleZ = 200;

}  // namespace

PauseTable* PauseTable::create(eng::Node* layer, int coins, int gems) {
  auto* table = new (std::nothrow) PauseTable();
  if (!table) return nullptr;
  if (!eng::autoreleaseIfInitialised(table, layer && table->init())) return nullptr;
  table->layer = layer;
  table->coins = coins;
  table->gems = gems;
  eng::Size screen = layer->getContentSize();
  // The size must be set before createVisualElements, which reads it back as the screen size, just
  // as it reads the stored coins and gems.
  table->setTextureRect(eng::Rect(0, 0, screen.width, screen.height));
  table->setPosition(screen.width / 2, screen.height / 2);
  table->setOpacity(0);
  table->createVisualElements();
  return table;
}

// Without the background image this returns early and leaves the buttons and fields null.
void PauseTable::createVisualElements() {
  background = eng::Sprite::create("SkillTable.png");
  if (!background) return;
  eng::Size screen = getContentSize();
  eng::Size size = background->getContentSize();
  float w = size.width, h = size.height;
  background->setPosition(screen.width / 2, -screen.height / 2);
  // The panel takes a fifth of the screen's height, 384 units on a screen 1920 high, whatever the
  // image's own size.
  background->setScale(0.2f * screen.height / h);
  background->runAction(eng::MoveTo::create(kRiseSeconds, eng::Vec2(screen.width / 2, screen.height / 2)));
  addChild(background, kContentZ);
  PanelVeil::create(background);

  if (eng::Label* title = eng::Label::createWithTTF("Pause", "fonts/pixel.ttf", 0.2f * h)) {
    title->setPosition(0.5f * w, 0.8f * h);
    background->addChild(title, kTitleZ);
  }
  if (SmallField* coinIcon = SmallField::create(background, "CoinImage.png", eng::Vec2(0.15f * w, 0.55f * h)))
    background->addChild(coinIcon, kContentZ);
  coinsField = ValueField::create(background, eng::Vec2(0.35f * w, 0.55f * h), coins);
  if (coinsField) background->addChild(coinsField, kContentZ);
  if (SmallField* gemIcon = SmallField::create(background, "Gem.png", eng::Vec2(0.55f * w, 0.55f * h)))
    background->addChild(gemIcon, kContentZ);
  gemsField = ValueField::create(background, eng::Vec2(0.75f * w, 0.55f * h), gems);
  if (gemsField) background->addChild(gemsField, kContentZ);

  resumeButton = ButtonLong::create(background, eng::Vec2(0.3f * w, 0.25f * h), "Resume");
  giveUpButton = ButtonLong::create(background, eng::Vec2(0.7f * w, 0.25f * h), "Give up");
  for (ButtonLong* button : {resumeButton, giveUpButton}) {
    if (!button) continue;
    button->setScale(0.225f * h / button->getContentSize().height);
    background->addChild(button, kContentZ);
  }
  // Level with the title, clear of it and inside the panel's rim.
  settingsButton = ButtonSmall::create(background, eng::Vec2(0.89f * w, 0.8f * h), "Settings.png");
  if (settingsButton) {
    settingsButton->setScale(0.2f * h / settingsButton->getContentSize().height);
    background->addChild(settingsButton, kContentZ);
  }
}

// The target lies one full screen height below the resting place: at 1920 high the centre goes
// from 960 to -960. The flag keeps a second call from starting another move and removal.
void PauseTable::disAppearAnimation() {
  if (disappearing) return;
  disappearing = true;
  eng::Size screen = getContentSize();
  runAction(eng::Sequence::make(eng::MoveTo::create(kDropSeconds, eng::Vec2(screen.width / 2, -screen.height / 2)),
                                eng::RemoveSelf::create()));
}

}  // namespace game
