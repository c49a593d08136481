#pragma once

#include "engine/Label.h"
#include "engine/Scene.h"
#include "game/shell/GameServices.h"
#include "engine/Services.h"
#include "engine/Touch.h"

namespace game {

class AchievementTable;
class ButtonLong;
class ButtonSmall;
class CurseTable;
class HeroChangeScreen;
class HeroSkillTable;
class MoneyLabel;
class PickableLabel;
class ShopTable;
class ShopTableItem;
class TileShop;

// The hub between runs: the coin and gem balances, the best level, four tiles that open the hub's
// panels, "Crawl" into a run and home to the main menu. It owns the only touch listener of the hub
// and hands each touch to the one open panel, or to its own buttons when none is open.
class ShopScene : public eng::ColorLayer {
 public:
  static eng::Scene* createScene();
  static ShopScene* create(const GameServices& services);
  bool init() override;
  const char* layerClassName() const override { return "ShopScene"; }
  void createInitialScene();

  explicit ShopScene(const GameServices& services);

  GameServices services;
  eng::ProgressStore& progressStore;
  eng::AudioPlayer& audioPlayer;
  int selectedHero = 0;
  int coinBalance = 0;
  int curseId = 0;
  MoneyLabel* coinCounter = nullptr;
  PickableLabel* gemCounter = nullptr;
  ButtonSmall* homeButton = nullptr;
  TileShop* shopTile = nullptr;
  TileShop* achievementsTile = nullptr;
  TileShop* heroesTile = nullptr;
  TileShop* curseTile = nullptr;
  eng::Label* bestLabel = nullptr;
  ButtonLong* crawlButton = nullptr;
  HeroChangeScreen* heroPanel = nullptr;
  HeroSkillTable* skillInfoPanel = nullptr;
  ShopTable* shopPanel = nullptr;
  AchievementTable* achievementsPanel = nullptr;
  CurseTable* cursePanel = nullptr;
  bool heroPanelOpen = false;
  bool skillInfoOpen = false;
  bool shopPanelOpen = false;
  bool achievementsPanelOpen = false;
  bool cursePanelOpen = false;

  // The gem balance is the gem counter's number (0 without a counter).
  int gemBalance() const;
  bool anyPanelOpen() const;

 private:
  // Everything a touch does, from where it began on screen; the keys come through here as well.
  void handleTouchBegan(eng::Vec2 worldLocation);
  void handleKey(eng::KeyCode key);
  // The node a key press stands for; null when the key means nothing now.
  const eng::Node* nodeForKey(eng::KeyCode key) const;
  bool touchHub(eng::Vec2 location);
  void touchCursePanel(eng::Vec2 worldLocation);
  void touchAchievementsPanel(eng::Vec2 worldLocation);
  void touchShopPanel(eng::Vec2 worldLocation);
  // The "Upgrade" button of the shop panel: pays for the selected entry when the balance covers it.
  void buySelectedUpgrade();
  void touchHeroPanel(eng::Vec2 worldLocation);
  void openShopPanel();
  void openHeroPanel();
  void openCursePanel();
  void openAchievementsPanel();
  // After a touch that closes a panel: "Crawl" can be pressed again.
  void panelClosed();
  void setCoinBalance(int coins);
  void setGemBalance(int gems);
};

}  // namespace game
