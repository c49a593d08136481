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
// "Button.png" (64 x 20) has its window inside a bevel of 4 art pixels: from 0.2 to 0.8 of its
// height, across 0.85 of its width. A caption may be drawn a grid step larger while it fits there.
constexpr float kWindowBottom = 0.2f;
constexpr float kWindowTop = 0.8f;
constexpr float kWindowWidth = 0.85f;
// A button that also says "Watch ad" shares its window between two lines: the caption hangs from
// the window's top, "Watch ad" stands on its bottom, and their sizes add up to the
// window's height (drawn no larger), so they neither meet nor run into the bevel.
constexpr float kCaptionOverWatchAdSize = 0.4f;
constexpr float kWatchAdSize = 0.2f;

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
  if (button->captionLabel) {
    button->captionLabel->setPosition(0.5f * size.width, 0.5f * size.height);
    button->captionLabel->setRoom(eng::Size(kWindowWidth * size.width, (kWindowTop - kWindowBottom) * size.height));
  }
  if (std::find(kWatchAdCaptions.begin(), kWatchAdCaptions.end(), caption) != kWatchAdCaptions.end())
    button->createWatchAdLabel();
  if (button->captionLabel) button->addChild(button->captionLabel, 100);
  return button;
}

void ButtonLong::createWatchAdLabel() {
  if (watchAdLabel) return;
  eng::Size size = getContentSize();
  watchAdLabel = eng::Label::createWithTTF("Watch ad", kFont, kWatchAdSize * size.height);
  if (!watchAdLabel) return;
  watchAdLabel->setAnchorPoint(eng::Vec2(0.5f, 0));
  watchAdLabel->setPosition(0.5f * size.width, kWindowBottom * size.height);
  addChild(watchAdLabel, 200);
  if (captionLabel) {
    captionLabel->setFontSize(kCaptionOverWatchAdSize * size.height);
    captionLabel->setAnchorPoint(eng::Vec2(0.5f, 1));
    captionLabel->setPosition(0.5f * size.width, kWindowTop * size.height);
    captionLabel->setRoom(eng::Size());
  }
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
