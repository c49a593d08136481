#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"

namespace game {

// A wide captioned button with a pressable state: white while it can be pressed, grey while not.
// It listens to no touches: its owner tests touches against its box and reads canBePressed.
class ButtonLong : public eng::Sprite {
 public:
  // Sized for the parent and placed at position (in the parent's space); not yet added to it.
  static ButtonLong* create(eng::Node* parent, eng::Vec2 position, const std::string& caption);
  // The small "Watch ad" line under the caption of the buttons that show a rewarded ad.
  void createWatchAdLabel();
  void changeToCanBePressed();
  void changeToCanNotBePressed();
  // A one-time button that has been used can no longer be pressed.
  void useButton();

  static constexpr eng::Color3B kPressableTint{255, 255, 255};
  static constexpr eng::Color3B kNotPressableTint{166, 166, 166};
  // The grey tint alone leaves a gold button gold; its captions greyed and faded as well make
  // "not pressable" plain at a glance.
  static constexpr eng::Color3B kNotPressableCaptionTint{150, 150, 150};
  static constexpr uint8_t kNotPressableCaptionOpacity = 170;

  bool canBePressed = true;
  eng::Label* captionLabel = nullptr;
  eng::Label* watchAdLabel = nullptr;

  ButtonLong() = default;

 private:
  void showCaptionsPressable(bool pressable);
};

}  // namespace game
