/*
 * Makes the floating numbers of a run: rewards, which are an icon with a count beside it, and blow
 * numbers, which are a bare label. Both rewards come from one shared builder and then get a rise
 * that ends in their removal; the caller still has to add them to a parent. The gem path writes
 * the new total to the store first, while a blow number is attached to its owner here.
 */
#include "game/hud/InGameText.h"

#include <new>

#include "engine/Action.h"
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

}  // namespace

InGameText* InGameText::createWithIcon(const eng::PictureName& iconImage, eng::Node* layer, eng::Vec2 position, int count) {
  auto* text = new (std::nothrow) InGameText();
  if (!text) return nullptr;
  if (!eng::autoreleaseIfInitialised(text, layer && text->initWithFile(iconImage))) return nullptr;
  eng::Size icon = text->getContentSize();
  text->setPosition(position);
  // The icon ends up 4 % of the layer's width whatever the picture's size: 40 units on a layer
  // 1000 wide.
  text->setScale(kWidthFraction * layer->getContentSize().width / icon.width);
  // The number stands to the left of the icon.
  if (eng::Label* label = eng::Label::createWithTTF(std::to_string(count), kFont, icon.height)) {
    // Anchored by its right edge, so a longer number grows to the left, away from the icon.
    label->setAnchorPoint(eng::Vec2(1, 0.5f));
    label->setOutline(kOutline);

    label->setPosition(-0.1f * icon.width, 0.475f * icon.height);
    text->addChild(label, 100);
  }
  return text;
}

InGameText* InGameText::createMoneyLabel(eng::Node* layer, eng::Vec2 position, int amount,
                                         const GameServices& services) {
  static const eng::PictureName kIcon("CoinImage.png");
  InGameText* text = createWithIcon(kIcon, layer, position, amount);
  if (!text) return nullptr;
  float h = text->getContentSize().height;
  long r = services.randomBelow(100);
  // Between half the icon's height and just under all of it, so rewards won together spread out: r
  // = 50 gives 0.75 h.
  float rise = 0.5f * h + 0.5f * h * static_cast<float>(r) / 100;
  text->runAction(eng::Sequence::make(eng::MoveBy::create(kLifeSeconds, eng::Vec2(0, rise)), eng::RemoveSelf::create()));
  return text;
}

InGameText* InGameText::createGemLabel(eng::Node* layer, eng::Vec2 position, const GameServices& services) {
  eng::ProgressStore& store = services.store();
  // The same count is banked and shown, so the label and the stored total agree.
  int gems = UpgradeLevels(store).owned(Upgrade::DiamondExplorer) ? 2 : 1;
  // Banked at once, and even when the icon cannot be shown: the gems are the player's whatever
  // happens to the run afterwards.
  const std::string& gemKey = storeKey(StoreKey::Gem);
  store.setInteger(gemKey, saturatingSum(store.getInteger(gemKey, 0), gems));
  store.flush();

  static const eng::PictureName kIcon("Gem.png");
  InGameText* text = createWithIcon(kIcon, layer, position, gems);
  if (!text) return nullptr;
  float h = text->getContentSize().height;
  text->runAction(eng::Sequence::make(eng::MoveBy::create(kLifeSeconds, eng::Vec2(0, h / 2)), eng::RemoveSelf::create()));
  return text;
}

void InGameText::showBlowNumber(eng::Node* owner, const std::string& text, float fontSize, eng::Color3B color,
                                eng::Size area, const GameServices& services) {
  eng::Label* label = eng::Label::createWithTTF(text, kFont, fontSize);
  if (!label) return;
  label->setColor(color);
  label->setOutline(kOutline);
  const eng::Size own = owner->getContentSize();
  label->setPosition(own.width / 2, own.height / 2);
  owner->addChild(label, 500);
  const float W = area.width, H = area.height;
  const long r = services.randomBelow(100);
  // Maps r to a share of the width: 0 gives -0.3 W, 50 gives no drift and 99 gives 0.294 W.
  label->runAction(eng::MoveBy::create(0.5, eng::Vec2(W * (-0.3 + 0.6 * r / 100.0), 0)));
  // Runs beside the drift, and its five steps of 0.1 s fill the same 0.5 s. With H = 320 the steps
  // are +10, -10, -20, -40 and -80, so the number ends 140 below its start before it is removed.
  label->runAction(eng::Sequence::make(eng::MoveBy::create(0.1, eng::Vec2(0, H / 32)),
                                       eng::MoveBy::create(0.1, eng::Vec2(0, -H / 32)),
                                       eng::MoveBy::create(0.1, eng::Vec2(0, -H / 16)),
                                       eng::MoveBy::create(0.1, eng::Vec2(0, -H / 8)),
                                       eng::MoveBy::create(0.1, eng::Vec2(0, -H / 4)), eng::RemoveSelf::create()));
}

}  // namespace game
