#include "game/hud/MoneyLabel.h"

#include <algorithm>
#include <new>

#include "engine/Action.h"
#include "engine/services/Format.h"

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr double kPulseHalfSeconds = 0.075;
constexpr float kPulseGrowth = 1.25f;
constexpr float kPulseShrink = 0.8f;
// Sized by the layer's height, or on screens narrower than 9:16 by the height such a screen of
// this width would have (as the gem counter is), so that it stays on the screen and matches it.
constexpr float kTallestAspect = 16.0f / 9.0f;

}  // namespace

MoneyLabel* MoneyLabel::create(eng::Node* layer) {
  auto* label = new (std::nothrow) MoneyLabel();
  if (!label) return nullptr;
  if (!eng::autoreleaseIfInitialised(label, layer && label->initWithFile("Frame.png"))) return nullptr;
  eng::Size layerSize = layer->getContentSize();
  label->setPosition(0.8f * layerSize.width, 0.958f * layerSize.height);
  const float sizingHeight = std::min(layerSize.height, kTallestAspect * layerSize.width);
  label->setScale(0.06f * sizingHeight / label->getContentSize().height);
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
  // The plate's dark window reaches from its left rim to the coin.
  amountLabel->setRoom(eng::Size(0.65f * frame.width, 0.75f * frame.height));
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
  amountLabel->setString(std::to_string(amount));
}

}  // namespace game
