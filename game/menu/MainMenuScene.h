#pragma once

#include "engine/Scene.h"
#include "game/shell/GameServices.h"
#include "engine/Services.h"
#include "engine/Touch.h"

namespace game {

class AboutTable;
class ButtonAttached;
class ButtonLong;
class SettingsTable;

// The title screen: the game's name, "Play" into the hub, and the left edge's buttons (about
// panel, the studio's two social pages, the game's store page, the settings). It also repairs the stored hero
// choice before any other scene reads it, and starts the menu music.
class MainMenuScene : public eng::ColorLayer {
 public:
  static eng::Scene* createScene();
  static MainMenuScene* create(const GameServices& services);
  bool init() override;
  const char* layerClassName() const override { return "MainMenuScene"; }
  void createInitialScene();

  explicit MainMenuScene(const GameServices& services);

  GameServices services;
  eng::ProgressStore& progressStore;
  eng::AudioPlayer& audioPlayer;
  AboutTable* aboutPanel = nullptr;
  bool aboutPanelOpen = false;
  ButtonLong* playButton = nullptr;
  ButtonAttached* infoButton = nullptr;
  ButtonAttached* facebookButton = nullptr;
  ButtonAttached* twitterButton = nullptr;
  ButtonAttached* rateButton = nullptr;
  ButtonAttached* settingsButton = nullptr;
  SettingsTable* settingsPanel = nullptr;
  bool settingsPanelOpen = false;

 private:
  void repairSelectedHero();
  void openSettings();
  void touchSettings(eng::Vec2 worldLocation);
  // Everything a touch does, from where it began on screen; the keys come through here as well.
  void handleTouchBegan(eng::Vec2 worldLocation);
  void handleKey(eng::KeyCode key);
};

}  // namespace game
