#include "game/widgets/ButtonLong.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr float kHeightFraction = 0.13f;
// The captions of the buttons that show a rewarded ad, exactly as written.
constexpr std::array<std::string_view, 3> kWatchAdCaptions{"Change", "2x coins", "2x gems"};
// On a button that also says "Watch ad" in its lower quarter, the caption stands a little higher
// so that the two lines do not run into each other.
constexpr float kCaptionHeightOverWatchAd = 0.67f;

}  // namespace

ButtonLong* ButtonLong::create(eng::Node* parent, eng::Vec2 position, const std::string& caption) {
  auto* button = new (std::nothrow) ButtonLong();
  if (!button) return nullptr;
  if (!eng::autoreleaseIfInitialised(button, parent && button->initWithFile("Button.png"))) return nullptr;
  eng::Size size = button->getContentSize();
  button->setScale(kHeightFraction * parent->getContentSize().height / size.height);
  button->setPosition(position);
  button->setColor(kPressableTint);

  button->captionLabel = eng::Label::createWithTTF(caption, kFont, 0.5f * size.height);
  if (button->captionLabel) button->captionLabel->setPosition(0.5f * size.width, 0.5f * size.height);
  if (std::find(kWatchAdCaptions.begin(), kWatchAdCaptions.end(), caption) != kWatchAdCaptions.end()) {
    button->createWatchAdLabel();
    if (button->captionLabel) button->captionLabel->setPositionY(kCaptionHeightOverWatchAd * size.height);
  }
  if (button->captionLabel) button->addChild(button->captionLabel, 100);
  return button;
}

void ButtonLong::createWatchAdLabel() {
  if (watchAdLabel) return;
  eng::Size size = getContentSize();
  watchAdLabel = eng::Label::createWithTTF("Watch ad", kFont, 0.25f * size.height);
  if (!watchAdLabel) return;
  watchAdLabel->setPosition(0.5f * size.width, 0.25f * size.height);
  addChild(watchAdLabel, 200);
  if (!canBePressed) showCaptionsPressable(false);
}

void ButtonLong::changeToCanBePressed() {
  canBePressed = true;
  setColor(kPressableTint);
  showCaptionsPressable(true);
}

void ButtonLong::changeToCanNotBePressed() {
  canBePressed = false;
  setColor(kNotPressableTint);
  showCaptionsPressable(false);
}

void ButtonLong::showCaptionsPressable(bool pressable) {
  for (eng::Label* label : {captionLabel, watchAdLabel}) {
    if (!label) continue;
    label->setColor(pressable ? kPressableTint : kNotPressableCaptionTint);
    label->setOpacity(pressable ? 255 : kNotPressableCaptionOpacity);
  }
}

void ButtonLong::useButton() { changeToCanNotBePressed(); }

}  // namespace game
