/*
 * Builds a skill's icon, sized and placed from the layer, and lays a radial timer over it.
 * Creation fills duration and remaining with the same value, so the overlay starts full; each tick
 * lowers remaining and redraws the overlay from their ratio, until the tick that lands on zero
 * starts the fade and removal.
 */
#include "game/hud/Buff.h"

#include <new>

#include "engine/Action.h"

namespace game {

namespace {

constexpr float kHeightFraction = 0.13f * 0.7f;
constexpr int kTimerZ = 900;
constexpr uint8_t kTimerOpacity = 150;

}  // namespace

Buff* Buff::create(eng::Node* layer, int buffKind) {
  auto* buff = new (std::nothrow) Buff();
  if (!buff) return nullptr;
  // Set before the image is loaded, because getImageName picks the picture from it.
  buff->buffKind = buffKind;
  if (!eng::autoreleaseIfInitialised(buff, layer && buff->initWithFile(buff->getImageName()))) return nullptr;
  buff->layer = layer;
  buff->setName(kNodeName);
  buff->duration = kDuration;
  buff->remaining = kDuration;
  eng::Size layerSize = layer->getContentSize();
  buff->setScale(kHeightFraction * layerSize.height / buff->getContentSize().height);
  buff->setPosition(0.1f * layerSize.width, 0.8f * layerSize.height);
  buff->createTimer();
  return buff;
}

const char* Buff::getImageName() const { return buffKind == kAnimalSpirit ? "Skill33.png" : "Skill12.png"; }

void Buff::createTimer() {
  eng::Sprite* shade = eng::Sprite::create("Cooldown.png");
  if (!shade) return;
  timerOverlay = eng::ProgressNode::create(shade);
  eng::Size size = getContentSize();
  eng::Size shadeSize = shade->getContentSize();
  timerOverlay->setType(eng::ProgressNode::Type::Radial);
  timerOverlay->setScale(size.width / shadeSize.width, size.height / shadeSize.height);
  timerOverlay->setMidpoint(eng::Vec2(0.5f, 0.5f));
  timerOverlay->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  timerOverlay->setPosition(0.5f * size.width, 0.5f * size.height);
  timerOverlay->setOpacity(kTimerOpacity);
  timerOverlay->setPercentage(100);
  addChild(timerOverlay, kTimerZ);
}

bool Buff::advanceTimer() {
  remaining -= kTickUnits;
  // The casts keep the fraction: 998 of 1000 shows as 99.8 percent, where integer division would
  // give 0.
  if (timerOverlay) timerOverlay->setPercentage(static_cast<float>(remaining) / static_cast<float>(duration) * 100);
  // Only an exact zero ends the buff, so the starting value must be a multiple of kTickUnits: 1000
  // / 2 gives 500 ticks.
  if (remaining != 0) return false;
  runAction(eng::Sequence::make(eng::FadeTo::create(kFadeSeconds, 0), eng::RemoveSelf::create()));
  return true;
}

}  // namespace game
