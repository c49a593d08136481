/*
 * Makes a credit line as a button whose reaction to a click is settled when it is built, from the
 * name it shows.
 */
#include "game/menu/AboutTableButton.h"

#include <new>

#include "engine/Label.h"
#include "game/menu/WebAddresses.h"

namespace game {


AboutTableButton* AboutTableButton::create(const std::string& name, eng::AudioPlayer& audio, eng::Browser& browser) {
  auto* button = new (std::nothrow) AboutTableButton(audio, browser);
  if (!button) return nullptr;
  if (!eng::autoreleaseIfInitialised(button, button->initWithImages("NameField.png", "", ""))) return nullptr;
  button->addEvents(name);
  button->createLabel(name);
  return button;
}

void AboutTableButton::addEvents(const std::string& name) {
  std::string address;
  // The name is the lookup key, so it must be spelled as in the table to find its address.
  for (const CreditLine& line : kCreditLines)
    if (name == line.name) address = line.address;
  bool isLink = name != kDeveloperName;
  // The listener runs after this method has returned, so it holds copies of both locals. The
  // pointer it receives is the button it was attached to, which makes the cast back valid.
  addClickEventListener([isLink, address](eng::UIButton* button) {
    if (!isLink) return;
    auto* line = static_cast<AboutTableButton*>(button);
    line->audioPlayer.playEffect("Click.wav");
    line->browser.openUrl(address);
  });
}

void AboutTableButton::createLabel(const std::string& name) {
  eng::Size size = getContentSize();
  eng::Label* label = eng::Label::createWithTTF(name, "fonts/pixel.ttf", 0.45f * size.height,
                                                eng::Size(0.9f * size.width, 0.9f * size.height),
                                                eng::TextHAlign::Center, eng::TextVAlign::Center);
  if (!label) return;
  label->setPosition(0.5f * size.width, 0.5f * size.height);
  addChild(label, 100);
}

}  // namespace game
