#include "game/hud/MoneyLabel.h"

#include <new>

#include "engine/Action.h"
#include "engine/services/Format.h"

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr double kPulseHalfSeconds = 0.075;
constexpr float kPulseGrowth = 1.25f;
constexpr float kPulseShrink = 0.8f;

}  // namespace

MoneyLabel* MoneyLabel::create(eng::Node* layer) {
  auto* label = new (std::nothrow) MoneyLabel();
  if (!label) return nullptr;
  if (!layer || !label->initWithFile("Frame.png")) {
    delete label;
    return nullptr;
  }
  label->autorelease();
  eng::Size layerSize = layer->getContentSize();
  label->setPosition(0.8f * layerSize.width, 0.958f * layerSize.height);
  label->setScale(0.06f * layerSize.height / label->getContentSize().height);
  if (!label->createVisualElements()) return nullptr;
  return label;
}

bool MoneyLabel::createVisualElements() {
  eng::Size frame = getContentSize();
  amountLabel = eng::Label::createWithTTF("0", kFont, 0.6f * frame.height);
  coinIcon = eng::Sprite::create("CoinImage.png");
  if (!amountLabel || !coinIcon) return false;
  amountLabel->setAnchorPoint(eng::Vec2(1, 0.5f));
  amountLabel->setPosition(0.75f * frame.width, 0.475f * frame.height);
  addChild(amountLabel, 100);

  coinIcon->setPosition(0.85f * frame.width, 0.5f * frame.height);
  coinIconScale = 0.5f * frame.height / coinIcon->getContentSize().height;
  coinIcon->setScale(coinIconScale);
  addChild(coinIcon, 200);
  return true;
}

void MoneyLabel::updateMoneyLabel(int amount) {
  // A pulse still running is cut short at the icon's own size, so that pulses close together
  // cannot leave the icon larger than it was.
  coinIcon->stopActionByTag(kPulseTag);
  coinIcon->setScale(coinIconScale);
  eng::Action* pulse = eng::Sequence::make(eng::ScaleBy::create(kPulseHalfSeconds, kPulseGrowth),
                                           eng::ScaleBy::create(kPulseHalfSeconds, kPulseShrink));
  pulse->setTag(kPulseTag);
  coinIcon->runAction(pulse);
  amountLabel->setString(eng::formatString("%d", amount));
}

}  // namespace game
