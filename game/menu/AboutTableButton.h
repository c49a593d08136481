#pragma once

#include <string>

#include "engine/UIButton.h"
#include "engine/Services.h"

namespace game {

// One line of the about panel's credits. It answers its own clicks: a thanked author's line plays
// the click and opens that author's page; the developer's own line does nothing at all.
class AboutTableButton : public eng::UIButton {
 public:
  // audio and browser must outlive the button (the game's services do).
  static AboutTableButton* create(const std::string& name, eng::AudioPlayer& audio, eng::Browser& browser);
  void addEvents(const std::string& name);
  void createLabel(const std::string& name);

  AboutTableButton(eng::AudioPlayer& audio, eng::Browser& browser) : audioPlayer(audio), browser(browser) {}

  eng::AudioPlayer& audioPlayer;
  eng::Browser& browser;
};

}  // namespace game
