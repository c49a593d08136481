#include "game/hud/InGameText.h"

#include <new>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/services/Format.h"
#include "game/hub/UpgradeCatalogue.h"
#include "game/shell/SaturatingSum.h"
#include "game/shell/StoreKeys.h"

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr float kWidthFraction = 0.04f;
// The upgrade that doubles every gem found: tab 4, entry 10.
constexpr int kDoubleGemTab = 4;
constexpr int kDoubleGemItem = 10;

}  // namespace

InGameText* InGameText::createWithIcon(const char* iconImage, eng::Node* layer, eng::Vec2 position, int count) {
  auto* text = new (std::nothrow) InGameText();
  if (!text) return nullptr;
  if (!eng::autoreleaseIfInitialised(text, layer && text->initWithFile(iconImage))) return nullptr;
  eng::Size icon = text->getContentSize();
  text->setPosition(position);
  text->setScale(kWidthFraction * layer->getContentSize().width / icon.width);
  // The number stands to the left of the icon.
  if (eng::Label* label = eng::Label::createWithTTF(eng::formatString("%d", count), kFont, icon.height)) {
    label->setAnchorPoint(eng::Vec2(1, 0.5f));
    label->setOutline(kOutline);

    label->setPosition(-0.1f * icon.width, 0.475f * icon.height);
    text->addChild(label, 100);
  }
  return text;
}

InGameText* InGameText::createMoneyLabel(eng::Node* layer, eng::Vec2 position, int amount) {
  InGameText* text = createWithIcon("CoinImage.png", layer, position, amount);
  if (!text) return nullptr;
  float h = text->getContentSize().height;
  long r = eng::Director::current()->random().next() % 100;
  float rise = 0.5f * h + 0.5f * h * static_cast<float>(r) / 100;
  text->runAction(eng::Sequence::make(eng::MoveBy::create(kLifeSeconds, eng::Vec2(0, rise)), eng::RemoveSelf::create()));
  return text;
}

InGameText* InGameText::createGemLabel(eng::Node* layer, eng::Vec2 position) {
  eng::ProgressStore& store = eng::Director::current()->store();
  int gems = usableUpgradeLevel(store, kDoubleGemTab, kDoubleGemItem) == 1 ? 2 : 1;
  // Banked at once, and even when the icon cannot be shown: the gems are the player's whatever
  // happens to the run afterwards.
  const std::string& gemKey = storeKey(StoreKey::Gem);
  store.setInteger(gemKey, saturatingSum(store.getInteger(gemKey, 0), gems));
  store.flush();

  InGameText* text = createWithIcon("Gem.png", layer, position, gems);
  if (!text) return nullptr;
  float h = text->getContentSize().height;
  text->runAction(eng::Sequence::make(eng::MoveBy::create(kLifeSeconds, eng::Vec2(0, h / 2)), eng::RemoveSelf::create()));
  return text;
}

}  // namespace game
