/*
 * Runs the title screen: it builds the buttons, starts the music and turns touches and keys into
 * scene changes, web pages or panels. Touches and the handled keys meet in handleTouchBegan, where
 * an open panel takes the input before the menu's own buttons see it. Each panel has a pointer and
 * an open flag, set when it is shown and cleared together when it is closed. A closed panel slides
 * away and removes itself, so the scene drops its pointer at once.
 */
#include "game/shell/TouchGeometry.h"
#include "game/menu/MainMenuScene.h"

#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/hub/ShopScene.h"
#include "game/combatants/Hero.h"
#include "game/menu/AboutTable.h"
#include "game/menu/ButtonAttached.h"
#include "game/menu/WebAddresses.h"
#include "game/shell/GameInfo.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SceneInput.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/SaveNotice.h"
#include "game/widgets/SettingsTable.h"

namespace game {

namespace {
constexpr const char* kTitleSecondLine = "Skybound";
constexpr float kSecondLineHeight = 0.848f;
}  // namespace

// In the initialiser list the name services means the parameter, so both references come from the
// argument and not from the member copy; what they refer to must outlive the scene.
MainMenuScene::MainMenuScene(const GameServices& services)
    : services(services), progressStore(services.store()), audioPlayer(services.audio()) {}

eng::Scene* MainMenuScene::createScene() { return createSceneWithLayer<MainMenuScene>(); }

MainMenuScene* MainMenuScene::create(const GameServices& services) {
  MainMenuScene* menu = new (std::nothrow) MainMenuScene(services);
  if (!menu) return nullptr;
  return eng::autoreleaseIfInitialised(menu, menu->init());
}

bool MainMenuScene::init() {
  if (!initWithColor(kSceneBackground)) return false;
  // The choice is repaired before input is connected, so Play cannot lead to the hub with a hero
  // out of range.
  repairSelectedHero();

  listenToTapsAndKeys(
      this, [this](eng::Vec2 location) { handleTouchBegan(location); }, [this](eng::KeyCode key) { handleKey(key); });

  createInitialScene();
  addSaveNotice(*this, progressStore, 0.06f);
  audioPlayer.playBackgroundMusic("Music.mp3", true);
  audioPlayer.setBackgroundMusicVolume(Settings::kMusicLevel);
  return true;
}

// A number outside the range from Knight to Warrior becomes Knight and is flushed at once; a valid
// choice causes no write.
void MainMenuScene::repairSelectedHero() {
  const std::string& key = storeKey(StoreKey::SelectedHero);
  int hero = progressStore.getInteger(key, 0);
  if (hero >= Hero::kKnight && hero <= Hero::kWarrior) return;
  progressStore.setInteger(key, Hero::kKnight);
  progressStore.flush();
}

void MainMenuScene::createInitialScene() {
  const float W = getContentSize().width;
  const float H = getContentSize().height;

  if (eng::Sprite* background = eng::Sprite::create("Background.png")) {
    background->setPosition(0.5f * W, 0.5f * H);
    background->setScale(0.8f * H / background->getContentSize().height);
    addChild(background, 1);
  }
  if (eng::Label* title = eng::Label::createWithTTF(kGameName, "fonts/pixel.ttf", H / 16)) {
    title->setPosition(0.5f * W, 0.9f * H);
    addChild(title, 100);
  }
  if (eng::Label* secondLine = eng::Label::createWithTTF(kTitleSecondLine, "fonts/pixel.ttf", H / 32)) {
    // A little lower than 0.86 of the height, where the font's letters would touch the title's.
    secondLine->setPosition(0.5f * W, kSecondLineHeight * H);
    addChild(secondLine, 100);
  }

  playButton = ButtonLong::create(this, eng::Vec2(0.5f * W, 0.15f * H), "Play");
  if (playButton) {
    playButton->setScale(0.065f * H / playButton->getContentSize().height);
    addChild(playButton, 100);
  }

  // The x of 0 sets the button against the left edge. Centres are 0.1 of the height apart and
  // buttons 0.066 high, so at 1920 they repeat every 192 units with gaps of about 65.
  auto edgeButton = [&](float y, const char* icon) {
    ButtonAttached* button = ButtonAttached::create(this, eng::Vec2(0, y * H), icon);
    if (button) addChild(button, 200);
    return button;
  };
  twitterButton = edgeButton(0.725f, "Twitter.png");
  facebookButton = edgeButton(0.625f, "Facebook.png");
  rateButton = edgeButton(0.525f, "Rate.png");
  infoButton = edgeButton(0.825f, "Info.png");
  settingsButton = edgeButton(0.425f, "Settings.png");  // under the four, set apart from the links
}

// The settings are tested first, then the about panel, and both branches return, so a touch on an
// open panel does not fall through to the buttons beneath.
void MainMenuScene::handleTouchBegan(eng::Vec2 worldLocation) {
  eng::Vec2 location = convertToNodeSpace(worldLocation);
  if (settingsPanelOpen) {
    touchSettings(worldLocation);
    return;
  }
  if (aboutPanelOpen) {
    // The panel's credit lines answer their own clicks; here only its close button reacts.
    audioPlayer.playEffect("Click.wav");
    // The close button is a child of a panel with its own scale and position, so the touch is
    // converted into the panel's space, not the menu's. The flag is cleared before the slide ends,
    // so the menu answers again at once.
    if (aboutPanel && holds(aboutPanel->closeButton, aboutPanel->convertToNodeSpace(worldLocation))) {
      aboutPanelOpen = false;
      aboutPanel->removeTable();
      aboutPanel = nullptr;  // it removes itself once it has slid away
    }
    return;
  }
  eng::Browser& browser = services.browser();
  if (holds(playButton, location)) {
    audioPlayer.playEffect("Click.wav");
    changeScene<ShopScene>();
  } else if (holds(facebookButton, location)) {
    audioPlayer.playEffect("Click.wav");
    browser.openUrl(kStudioPages.facebook);
  } else if (holds(twitterButton, location)) {
    audioPlayer.playEffect("Click.wav");
    browser.openUrl(kStudioPages.twitter);
  } else if (holds(rateButton, location)) {
    audioPlayer.playEffect("Click.wav");
    browser.openUrl(kStudioPages.storePage);
  } else if (holds(settingsButton, location)) {
    audioPlayer.playEffect("Click.wav");
    openSettings();
  } else if (holds(infoButton, location)) {
    aboutPanel = AboutTable::create(this, services);
    if (aboutPanel && !aboutPanel->closeButton) {
      // Without its close button the panel could never be left, and Play would be out of reach.
      eng::logLine("Menu: the about panel has no close button and is not shown");
      aboutPanel = nullptr;  // never added: the release pool frees it
    }
    if (!aboutPanel) return;
    // Set only once the panel is known to exist and to be closable; raised earlier, a failed
    // creation would leave the menu blocked by a panel that is not there.
    aboutPanelOpen = true;
    addChild(aboutPanel, 900);
  }
}

void MainMenuScene::openSettings() {
  settingsPanel = SettingsTable::create(this, services, true);
  if (settingsPanel && !settingsPanel->closeButton) {
    eng::logLine("Menu: the settings panel has no close button and is not shown");
    settingsPanel = nullptr;  // never added: the release pool frees it
  }
  if (!settingsPanel) return;
  // The restored progress is shown by a fresh menu, which also repairs what it must.
  settingsPanel->onRestored = [] { changeScene<MainMenuScene>(); };
  settingsPanelOpen = true;
  addChild(settingsPanel, 900);
}

void MainMenuScene::touchSettings(eng::Vec2 worldLocation) {
  if (!settingsPanel) return;
  // Whatever else the touch hit is left to the panel; the menu acts only on Close.
  if (settingsPanel->touch(worldLocation) != SettingsTable::Touched::Close) return;
  settingsPanelOpen = false;
  settingsPanel->removeTable();
  settingsPanel = nullptr;  // it removes itself once it has slid away
}

// Keys are replayed as touches at a button's centre, so they share the sounds and state changes of
// a real touch.
void MainMenuScene::handleKey(eng::KeyCode key) {
  // The close button needs no check here, because openSettings refuses a panel without one.
  if (key == eng::KeyCode::Escape && settingsPanelOpen && settingsPanel) {
    handleTouchBegan(worldCentre(settingsPanel->closeButton));
    return;
  }
  if (settingsPanelOpen) return;
  // Return is not held back by an open about panel, but the replayed touch then goes to that
  // panel's branch and cannot start Play.
  if (key == eng::KeyCode::Return && playButton) {
    handleTouchBegan(worldCentre(playButton));
  } else if (key == eng::KeyCode::Escape && aboutPanelOpen && aboutPanel && aboutPanel->closeButton) {
    handleTouchBegan(worldCentre(aboutPanel->closeButton));
  }
}

}  // namespace game
