#include "game/hud/GameOverTable.h"

#include <algorithm>
#include <new>

#include "engine/Action.h"
#include "engine/Label.h"
#include "game/hud/InGameText.h"
#include "game/widgets/SmallField.h"
#include "game/widgets/PanelVeil.h"

namespace game {

namespace {

constexpr int kContentZ = 100;
constexpr int kTitleZ = 200;
// The panel is sized by the screen's height; on screens narrower than 9:16 that would make it
// wider than the screen, so there it keeps the share of the width it has on a 9:16 screen.
constexpr float kHeightShare = 0.35f;
constexpr float kMostWidthShare = 0.94f;
constexpr float kNewBestShareOfHeight = 0.075f;
constexpr eng::Color3B kNewBestColor{255, 220, 60};

}  // namespace

GameOverTable* GameOverTable::create(eng::Node* layer, int coins, int gems) {
  auto* table = new (std::nothrow) GameOverTable();
  if (!table) return nullptr;
  if (!eng::autoreleaseIfInitialised(table, layer && table->initWithFile("GameOverTable.png"))) return nullptr;
  table->layer = layer;
  table->coins = coins;
  table->gems = gems;
  eng::Size screen = layer->getContentSize();
  const eng::Size image = table->getContentSize();
  table->setScale(std::min(kHeightShare * screen.height / image.height, kMostWidthShare * screen.width / image.width));
  table->setPosition(screen.width / 2, -screen.height / 2);
  table->runAction(eng::MoveBy::create(kRiseSeconds, eng::Vec2(0, screen.height)));
  table->createInitialElements();
  return table;
}

ButtonLong* GameOverTable::addButton(eng::Vec2 position, const char* caption) {
  // The buttons keep the size they take for the panel; the panel's own scale applies to them.
  ButtonLong* button = ButtonLong::create(this, position, caption);
  if (button) addChild(button, kContentZ);
  return button;
}

void GameOverTable::createInitialElements() {
  PanelVeil::create(this);
  eng::Size size = getContentSize();
  float w = size.width, h = size.height;
  if (eng::Label* title = eng::Label::createWithTTF("Game over", "fonts/pixel.ttf", 0.1f * h)) {
    title->setPosition(0.5f * w, 0.85f * h);
    addChild(title, kTitleZ);
  }

  float coinsRow = 0.65f * h;
  if (SmallField* coinIcon = SmallField::create(this, "CoinImage.png", eng::Vec2(0.15f * w, coinsRow)))
    addChild(coinIcon, kContentZ);
  coinsField = ValueField::create(this, eng::Vec2(0.4f * w, coinsRow), coins);
  if (coinsField) addChild(coinsField, kContentZ);
  doubleCoinsButton = addButton(eng::Vec2(0.725f * w, coinsRow), "2x coins");

  float gemsRow = 0.45f * h;
  if (SmallField* gemIcon = SmallField::create(this, "Gem.png", eng::Vec2(0.15f * w, gemsRow)))
    addChild(gemIcon, kContentZ);
  gemsField = ValueField::create(this, eng::Vec2(0.4f * w, gemsRow), gems);
  if (gemsField) addChild(gemsField, kContentZ);
  doubleGemsButton = addButton(eng::Vec2(0.725f * w, gemsRow), "2x gems");

  shopButton = addButton(eng::Vec2(0.3f * w, 0.2f * h), "Shop");
  restartButton = addButton(eng::Vec2(0.7f * w, 0.2f * h), "Restart");

  // Nothing to double: the button would show an ad and give nothing.
  if (coins <= 0 && doubleCoinsButton) doubleCoinsButton->changeToCanNotBePressed();
  if (gems <= 0 && doubleGemsButton) doubleGemsButton->changeToCanNotBePressed();
}

void GameOverTable::showNewBest() {
  if (newBestLabel) return;
  const eng::Size size = getContentSize();
  newBestLabel = eng::Label::createWithTTF("New best!", "fonts/pixel.ttf", kNewBestShareOfHeight * size.height);
  if (!newBestLabel) return;
  newBestLabel->setColor(kNewBestColor);
  newBestLabel->setOutline(InGameText::kOutline);
  // In the gap between the gems row and the bottom buttons: the rows above stand close to the title.
  newBestLabel->setPosition(0.5f * size.width, 0.325f * size.height);
  addChild(newBestLabel, kTitleZ);
  // One beat as the panel arrives: it swells and settles, then stands still.
  newBestLabel->setScale(0.6f);
  newBestLabel->runAction(eng::Sequence::make(eng::Delay::create(kRiseSeconds), eng::ScaleBy::create(0.12, 2.0f),
                                              eng::ScaleBy::create(0.12, 1 / 1.2f)));
}

void GameOverTable::makeDoublingUnavailable() {
  if (doubleCoinsButton) doubleCoinsButton->changeToCanNotBePressed();
  if (doubleGemsButton) doubleGemsButton->changeToCanNotBePressed();
}

}  // namespace game
