#include "game/hud/DProgressBar.h"

#include <charconv>
#include <new>

namespace game {

namespace {

constexpr const char* kFrameImage = "BarFrame.png";
constexpr const char* kFont = "fonts/pixel.ttf";
// The bar's height as a fraction of the reference's height, by kind.
constexpr float kHeightFraction = 0.06f;
constexpr float kTimeBarFactor = 1.5f;
// The part of the frame inside its border, where the fill goes.
constexpr float kFillWidthFit = 794.0f / 1024.0f;
constexpr float kFillHeightFit = 180.0f / 256.0f;
// A monster's bar has art of its own, at one to two screen pixels per art pixel over a monster on a
// 540 x 960 screen (0.6 of its island's height: at 0.3 its number could not be read), with a window
// of 36 x 10 in 40 x 14 where the number stands 8 art pixels tall with its dark rim around it.
constexpr const char* kMonsterFrameImage = "MonsterBarFrame.png";
constexpr float kMonsterBarFactor = 10.0f;
constexpr float kMonsterFillWidthFit = 36.0f / 40.0f;
constexpr float kMonsterFillHeightFit = 10.0f / 14.0f;
constexpr float kMonsterNumberHeight = 8.0f / 14.0f;
// The numbers' rim: white on the light red of a fill reads only with a dark edge around it.
constexpr eng::Color4B kNumberOutline{20, 16, 26, 255};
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
  static const eng::PictureName kFramePicture(kFrameImage), kMonsterFramePicture(kMonsterFrameImage);
  const eng::PictureName& frameImage = kind == kMonsterHealth ? kMonsterFramePicture : kFramePicture;
  if (!eng::autoreleaseIfInitialised(bar, reference && bar->initWithFile(frameImage))) return nullptr;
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
  eng::Sprite* fillImage = eng::Sprite::create(fillPicture());
  if (!fillImage) return false;
  fillBar = eng::ProgressNode::create(fillImage);
  if (!fillBar) return false;
  eng::Size frame = getContentSize();
  eng::Size fill = fillImage->getContentSize();
  fillBar->setType(eng::ProgressNode::Type::Bar);
  fillBar->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  fillBar->setPosition(frame.width / 2, frame.height / 2);
  const bool monster = barKind == kMonsterHealth;
  fillBar->setScale(frame.width / fill.width * (monster ? kMonsterFillWidthFit : kFillWidthFit),
                    frame.height / fill.height * (monster ? kMonsterFillHeightFit : kFillHeightFit));
  fillBar->setMidpoint(eng::Vec2(0, 0.1f));
  fillBar->setBarChangeRate(eng::Vec2(1, 0));
  fillBar->setPercentage(value / maximum * 100);
  value_ = value;
  maximum_ = maximum;
  addChild(fillBar, kFillZ);
  return true;
}

bool DProgressBar::createValueLabel(float value) {
  float frameHeight = getContentSize().height;
  float fontSize = barKind == kMonsterHealth ? kMonsterNumberHeight * frameHeight : 0.5f * frameHeight;
  shownValue_ = static_cast<int>(value);
  valueLabel = eng::Label::createWithTTF(integerText(shownValue_), kFont, fontSize);
  if (!valueLabel) return false;
  valueLabel->setPosition(getContentSize().width / 2, frameHeight / 2);
  valueLabel->setOutline(kNumberOutline);
  // The fill's window, less a pixel of rim each side.
  if (barKind == kMonsterHealth)
    valueLabel->setRoom(eng::Size(kMonsterFillWidthFit * getContentSize().width, (kMonsterFillHeightFit - 2.0f / 14.0f) * frameHeight));
  else
    valueLabel->setRoom(eng::Size(kFillWidthFit * getContentSize().width, kFillHeightFit * frameHeight));
  // The time bar shows no number.
  if (barKind == kRunTime) valueLabel->setOpacity(0);
  addChild(valueLabel, kLabelZ);
  return true;
}

void DProgressBar::applyValue(float value, float maximum) {
  value_ = value;
  maximum_ = maximum;
  // The number is written out again only when its whole part changes, and never on the time bar,
  // whose number is not shown (its value changes fifty times a second).
  int shown = static_cast<int>(value);
  if (shown != shownValue_ && barKind != kRunTime) {
    shownValue_ = shown;
    valueLabel->setString(integerText(shown));
  }
  fillBar->setPercentage(value / maximum * 100);
}

const eng::PictureName& DProgressBar::fillPicture() const {
  static const eng::PictureName kHealth("HealthBarFill.png"), kMana("ManaBarFill.png"), kTime("TimeFill.png");
  switch (barKind) {
    case kHeroMana: return kMana;
    case kRunTime: return kTime;
    default: return kHealth;  // hero and monster health
  }
}

const char* DProgressBar::getFillImageName() const { return fillPicture().name().c_str(); }

}  // namespace game
