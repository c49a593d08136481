#include "game/hub/PickableLabel.h"

#include <algorithm>
#include <new>
#include <string>

#include "game/shell/StoreKeys.h"

namespace game {

namespace {
constexpr float kTallestAspect = 16.0f / 9.0f;
}  // namespace

PickableLabel* PickableLabel::create(eng::Node* layer, eng::Vec2 position, int counterKind,
                                     const eng::ProgressStore& store) {
  if (!layer) return nullptr;
  auto* counter = new (std::nothrow) PickableLabel();
  if (!counter) return nullptr;
  if (!eng::autoreleaseIfInitialised(counter, counter->initWithFile("Frame.png"))) return nullptr;
  counter->counterKind = counterKind;
  const eng::Size frame = counter->getContentSize();
  // Sized by the layer's height, or on screens narrower than 9:16 by the height such a screen of this
  // width would have, so that the wide frame stays on the screen.
  const eng::Size screen = layer->getContentSize();
  const float sizingHeight = std::min(screen.height, kTallestAspect * screen.width);
  counter->setScale(0.06f * 0.8f * sizingHeight / frame.height);
  counter->setPosition(position);

  const bool gems = counterKind == kGems;
  if (eng::Sprite* icon = eng::Sprite::create(gems ? "Gem.png" : "RelicShard.png")) {
    icon->setScale(0.5f * frame.height / icon->getContentSize().height);
    icon->setPosition(0.2f * frame.width, 0.5f * frame.height);
    counter->addChild(icon, 100);
  }
  const StoreKey key = gems ? StoreKey::Gem : StoreKey::Shard;
  counter->counterValue = store.getInteger(storeKey(key), 0);
  counter->countLabel = eng::Label::createWithTTF(std::to_string(counter->counterValue), "fonts/pixel.ttf",
                                                  0.5f * frame.height);
  if (counter->countLabel) {
    counter->countLabel->setAnchorPoint(eng::Vec2(0, 0.5f));
    counter->countLabel->setPosition(0.35f * frame.width, 0.5f * frame.height);
    // From the icon to the plate's right rim.
    counter->countLabel->setRoom(eng::Size(0.6f * frame.width, 0.75f * frame.height));
    counter->addChild(counter->countLabel, 200);
  }
  return counter;
}

void PickableLabel::showValue(int value) {
  counterValue = value;
  if (countLabel) countLabel->setString(std::to_string(value));
}

}  // namespace game
