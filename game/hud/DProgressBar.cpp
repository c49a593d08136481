#include "game/hud/DProgressBar.h"

#include <charconv>
#include <new>

namespace game {

namespace {

constexpr const char* kFrameImage = "BarFrame.png";
constexpr const char* kFont = "fonts/pixel.ttf";
// The bar's height as a fraction of the reference's height, by kind.
constexpr float kHeightFraction = 0.06f;
constexpr float kMonsterBarFactor = 5.0f;
constexpr float kTimeBarFactor = 1.5f;
// The part of the frame inside its border, where the fill goes.
constexpr float kFillWidthFit = 794.0f / 1024.0f;
constexpr float kFillHeightFit = 180.0f / 256.0f;
constexpr int kFillZ = 100;
constexpr int kLabelZ = 200;

// The number a bar shows: the value's whole part.
std::string integerText(int value) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

}  // namespace

DProgressBar* DProgressBar::create(eng::Node* reference, int kind, float maximum, float value, eng::Vec2 position) {
  auto* bar = new (std::nothrow) DProgressBar();
  if (!bar) return nullptr;
  if (!eng::autoreleaseIfInitialised(bar, reference && bar->initWithFile(kFrameImage))) return nullptr;
  bar->barKind = kind;

  float referenceHeight = reference->getContentSize().height;
  float scale = kHeightFraction * referenceHeight / bar->getContentSize().height;
  if (kind == kMonsterHealth) scale *= kMonsterBarFactor;
  if (kind == kRunTime) scale *= kTimeBarFactor;
  bar->setScale(scale);
  bar->setPosition(position);

  // Without its fill or number the bar is useless to the caller.
  if (!bar->createFill(maximum, value) || !bar->createValueLabel(value)) return nullptr;
  return bar;
}

bool DProgressBar::createFill(float maximum, float value) {
  eng::Sprite* fillImage = eng::Sprite::create(getFillImageName());
  if (!fillImage) return false;
  fillBar = eng::ProgressNode::create(fillImage);
  if (!fillBar) return false;
  eng::Size frame = getContentSize();
  eng::Size fill = fillImage->getContentSize();
  fillBar->setType(eng::ProgressNode::Type::Bar);
  fillBar->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  fillBar->setPosition(frame.width / 2, frame.height / 2);
  fillBar->setScale(frame.width / fill.width * kFillWidthFit, frame.height / fill.height * kFillHeightFit);
  fillBar->setMidpoint(eng::Vec2(0, 0.1f));
  fillBar->setBarChangeRate(eng::Vec2(1, 0));
  fillBar->setPercentage(value / maximum * 100);
  addChild(fillBar, kFillZ);
  return true;
}

bool DProgressBar::createValueLabel(float value) {
  float frameHeight = getContentSize().height;
  float fontSize = barKind == kMonsterHealth ? frameHeight : 0.5f * frameHeight;
  shownValue_ = static_cast<int>(value);
  valueLabel = eng::Label::createWithTTF(integerText(shownValue_), kFont, fontSize);
  if (!valueLabel) return false;
  valueLabel->setPosition(getContentSize().width / 2, frameHeight / 2);
  // The time bar shows no number.
  if (barKind == kRunTime) valueLabel->setOpacity(0);
  addChild(valueLabel, kLabelZ);
  return true;
}

void DProgressBar::updateValue(float value, float maximum) {
  // Called every frame: the number is written out again only when it changes.
  int shown = static_cast<int>(value);
  if (shown != shownValue_) {
    shownValue_ = shown;
    valueLabel->setString(integerText(shown));
  }
  fillBar->setPercentage(value / maximum * 100);
}

const char* DProgressBar::getFillImageName() const {
  switch (barKind) {
    case kHeroMana: return "ManaBarFill.png";
    case kRunTime: return "TimeFill.png";
    default: return "HealthBarFill.png";  // hero and monster health
  }
}

}  // namespace game
