/*
 * Runs the hub screen: it shows the stored balances and the best level, opens one panel at a time
 * and starts a run or returns to the menu. Touches and keys meet in handleTouchBegan(), which
 * passes a touch to the open panel or else to the hub's own buttons. A panel answers with a
 * result, from which the hub updates its flags, pointers and balances. Each open flag is set only
 * once its panel exists and can be closed, and is cleared together with the pointer, so the touch
 * handlers can use the pointer unchecked.
 */
#include "game/shell/TouchGeometry.h"
#include "game/hub/ShopScene.h"

#include <string>

#include "engine/Director.h"
#include "engine/services/Format.h"
#include "game/hub/PickableLabel.h"
#include "game/hub/TileShop.h"
#include "game/hud/MoneyLabel.h"
#include "game/menu/MainMenuScene.h"
#include "game/progression/AchievementTable.h"
#include "game/progression/CurseTable.h"
#include "game/run/GameScene.h"
#include "game/shell/SaturatingSum.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SceneInput.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/SaveNotice.h"
#include "game/widgets/ButtonSmall.h"
#include "game/hub/ShopTable.h"
#include "game/hub/ShopTableItem.h"
#include "game/hub/ShopTableTab.h"
#include "game/hub/HeroChangeScreen.h"
#include "game/hub/HeroChangeScreenSkill.h"
#include "game/hub/HeroSkillTable.h"

namespace game {

namespace {
// Above the coin counter's 900, so the hero and upgrade panels are drawn over the hub's own
// labels, buttons and tiles.
constexpr int kPanelZ = 910;
constexpr uint8_t kBestLabelOpacity = 150;
// Entries whose tabIndex has this value are paid for in gems, those of the other tabs in coins.
constexpr int kGemTab = 4;

// A panel without its way out (its picture missing) would keep the hub, and "Crawl", shut for
// good: it is taken away again, with a log line, and the hub stays as it was.
template <class Panel>
bool dropWithoutWayOut(Panel*& panel, const eng::Node* wayOut, const char* name) {
  // True tells the caller that the panel was dropped and already logged. A null panel gives false,
  // so that the caller goes on to its own "could not be built" message.
  if (!panel || wayOut) return false;
  eng::logLine("Hub: the %s panel has no way to close it and is not shown", name);
  // The hero and upgrade panels are checked before the hub adds them, so there may be no parent to
  // remove the panel from.
  if (panel->getParent()) panel->removeFromParent();
  // The panel is passed by reference, so this clears the hub's own member and leaves no pointer to
  // a removed panel.
  panel = nullptr;
  return true;
}
}  // namespace

ShopScene::ShopScene(const GameServices& services)
    : services(services), progressStore(services.store()), audioPlayer(services.audio()) {}

eng::Scene* ShopScene::createScene() { return createSceneWithLayer<ShopScene>(); }

ShopScene* ShopScene::create(const GameServices& services) {
  ShopScene* hub = new (std::nothrow) ShopScene(services);
  if (!hub) return nullptr;
  return eng::autoreleaseIfInitialised(hub, hub->init());
}

bool ShopScene::init() {
  if (!initWithColor(kSceneBackground)) return false;
  listenToTapsAndKeys(
      this, [this](eng::Vec2 location) { handleTouchBegan(location); }, [this](eng::KeyCode key) { handleKey(key); });

  // Read before the scene is built, because createInitialScene() hands it to the heroes tile.
  selectedHero = progressStore.getInteger(storeKey(StoreKey::SelectedHero), 0);
  createInitialScene();
  return true;
}

void ShopScene::createInitialScene() {
  const float w = getContentSize().width;
  const float h = getContentSize().height;

  // The member is the working balance from here on; the store and the counter follow it through
  // setCoinBalance().
  coinBalance = progressStore.getInteger(storeKey(StoreKey::Money), 0);
  coinCounter = MoneyLabel::create(this);
  if (coinCounter) {
    coinCounter->updateMoneyLabel(coinBalance);
    addChild(coinCounter, 900);
  }

  gemCounter = PickableLabel::create(this, eng::Vec2(0.15f * w, 0.96f * h), PickableLabel::kGems, progressStore);
  if (gemCounter) addChild(gemCounter, 100);

  crawlButton = ButtonLong::create(this, eng::Vec2(0.5f * w, 0.15f * h), "Crawl");
  if (crawlButton) {
    // Replaces the scale the button was created with: its height becomes 0.065 of the hub's, about
    // 125 on a hub 1920 high.
    crawlButton->setScale(0.065f * h / crawlButton->getContentSize().height);
    addChild(crawlButton, 100);
  }

  homeButton = ButtonSmall::create(this, eng::Vec2(0.9f * w, 0.88f * h), "Home.png");
  if (homeButton) addChild(homeButton, 200);

  int best = progressStore.getInteger(storeKey(StoreKey::Highscore), 0);
  bestLabel = eng::Label::createWithTTF(eng::formatString("Best: %d", best), "fonts/pixel.ttf", h / 24);
  if (bestLabel) {
    bestLabel->setPosition(0.5f * w, 0.825f * h);
    bestLabel->setOpacity(kBestLabelOpacity);
    addChild(bestLabel, 200);
  }

  // Takes the place as fractions of the hub: 0.8 and 0.475 on a 1080x1920 hub give (864, 912). A
  // tile that could not be made stays null, and the hub goes on without it.
  auto tile = [&](int kind, float x, float y) {
    TileShop* made = TileShop::create(this, eng::Vec2(x * w, y * h), kind);
    if (made) addChild(made, 200);
    return made;
  };
  shopTile = tile(TileShop::kShop, 0.5f, 0.65f);
  achievementsTile = tile(TileShop::kAchievements, 0.8f, 0.475f);
  heroesTile = tile(TileShop::kHeroes, 0.5f, 0.475f);
  curseTile = tile(TileShop::kCurse, 0.2f, 0.475f);
  if (heroesTile) heroesTile->selectHero(selectedHero);

  // The day's curse or gift is settled last, once everything it could be shown on exists.
  curseId = CurseTable::settleDailyCurse(services);
  addSaveNotice(*this, progressStore, 0.06f);
}

int ShopScene::gemBalance() const {
  // The counter's number is the live balance. Without a counter the store is read instead, which
  // setGemBalance() keeps up to date in both cases.
  return gemCounter ? gemCounter->counterValue : progressStore.getInteger(storeKey(StoreKey::Gem), 0);
}

bool ShopScene::anyPanelOpen() const {
  return heroPanelOpen || skillInfoOpen || shopPanelOpen || achievementsPanelOpen || cursePanelOpen;
}

void ShopScene::setCoinBalance(int coins) {
  coinBalance = coins;
  // Written and flushed at each change, so that a new balance does not wait for the hub to be
  // left.
  progressStore.setInteger(storeKey(StoreKey::Money), coins);
  progressStore.flush();
  if (coinCounter) coinCounter->updateMoneyLabel(coins);
}

void ShopScene::setGemBalance(int gems) {
  if (gemCounter) gemCounter->showValue(gems);
  progressStore.setInteger(storeKey(StoreKey::Gem), gems);
  progressStore.flush();
}

void ShopScene::panelClosed() {
  if (crawlButton) crawlButton->changeToCanBePressed();
}

// --- touches ---------------------------------------------------------------------------------------

void ShopScene::handleTouchBegan(eng::Vec2 worldLocation) {
  // At most one of these four flags is set, since the panels are opened only from touchHub(),
  // which runs only when all four are clear. The skill information panel has no branch of its own:
  // it lies within the hero panel, whose touch() handles it.
  if (cursePanelOpen) {
    touchCursePanel(worldLocation);
  } else if (achievementsPanelOpen) {
    touchAchievementsPanel(worldLocation);
  } else if (shopPanelOpen) {
    touchShopPanel(worldLocation);
  } else if (heroPanelOpen) {
    touchHeroPanel(worldLocation);
  } else {
    // The hub's buttons are its children, so they are tested in its own space; the panels get the
    // world position.
    touchHub(convertToNodeSpace(worldLocation));
  }
}

bool ShopScene::touchHub(eng::Vec2 location) {
  if (holds(crawlButton, location)) {
    audioPlayer.playEffect("Click.wav");
    changeScene<GameScene>();
  } else if (holds(shopTile, location)) {
    openShopPanel();
  } else if (holds(heroesTile, location)) {
    openHeroPanel();
  } else if (holds(curseTile, location)) {
    openCursePanel();
  } else if (holds(achievementsTile, location)) {
    openAchievementsPanel();
  } else if (holds(homeButton, location)) {
    audioPlayer.playEffect("Click.wav");
    changeScene<MainMenuScene>();
  } else {
    return false;
  }
  return true;
}

void ShopScene::openCursePanel() {
  audioPlayer.playEffect("Click.wav");
  cursePanel = CurseTable::open(this, curseId, services);
  // The first test keeps closeButton from being read through a null panel. After a drop no flag is
  // set and "Crawl" is left alone, so the hub goes on taking touches.
  if (cursePanel && dropWithoutWayOut(cursePanel, cursePanel->closeButton, "curse")) return;
  if (!cursePanel) {
    eng::logLine("Hub: the curse panel could not be built");
    return;
  }
  if (crawlButton) crawlButton->changeToCanNotBePressed();
  cursePanelOpen = true;
}

void ShopScene::touchCursePanel(eng::Vec2 worldLocation) {
  switch (cursePanel->touch(worldLocation)) {
    case CurseTable::TouchResult::Closed:
      panelClosed();
      cursePanelOpen = false;
      cursePanel = nullptr;  // it removes itself once it has slid away
      break;
    case CurseTable::TouchResult::Changed:
      // The hub keeps its own copy, because the panel goes away on closing and the next
      // openCursePanel() passes this id on.
      curseId = cursePanel->curseId;
      break;
    case CurseTable::TouchResult::Nothing:
      break;
  }
}

void ShopScene::openAchievementsPanel() {
  audioPlayer.playEffect("Click.wav");
  achievementsPanel = AchievementTable::open(this, services);
  if (achievementsPanel && dropWithoutWayOut(achievementsPanel, achievementsPanel->closeButton, "achievements"))
    return;
  if (!achievementsPanel) {
    eng::logLine("Hub: the achievements panel could not be built");
    return;
  }
  if (crawlButton) crawlButton->changeToCanNotBePressed();
  achievementsPanelOpen = true;
}

void ShopScene::touchAchievementsPanel(eng::Vec2 worldLocation) {
  // A local variable goes into the call and is read again afterwards: on Collected the counter
  // shows what it then holds. setGemBalance() is not used there, as it would write the store once
  // more.
  int gems = gemBalance();
  switch (achievementsPanel->touch(worldLocation, gems)) {
    case AchievementTable::TouchResult::Closed:
      panelClosed();
      achievementsPanelOpen = false;
      achievementsPanel = nullptr;
      break;
    case AchievementTable::TouchResult::Collected:
      // The panel has stored the new balance together with the collected levels.
      if (gemCounter) gemCounter->showValue(gems);
      break;
    case AchievementTable::TouchResult::Refused:
    case AchievementTable::TouchResult::Nothing:
      break;
  }
}

void ShopScene::openShopPanel() {
  audioPlayer.playEffect("Click.wav");
  shopPanel = ShopTable::create(this, coinBalance, services);
  if (shopPanel && dropWithoutWayOut(shopPanel, shopPanel->closeButton, "upgrade shop")) return;
  if (!shopPanel) {
    eng::logLine("Hub: the upgrade shop panel could not be built");
    return;
  }
  if (crawlButton) crawlButton->changeToCanNotBePressed();
  shopPanelOpen = true;
  addChild(shopPanel, kPanelZ);
}

void ShopScene::touchShopPanel(eng::Vec2 worldLocation) {
  // The panel clicks and acts for its close button, tabs and entries; purchases are the hub's.
  switch (shopPanel->touch(worldLocation, coinBalance, gemBalance())) {
    case ShopTable::TouchResult::Closed:
      panelClosed();
      shopPanelOpen = false;
      shopPanel = nullptr;  // it removes itself once it has slid away
      break;
    case ShopTable::TouchResult::UpgradePressed:
      buySelectedUpgrade();
      break;
    case ShopTable::TouchResult::TabChanged:
    case ShopTable::TouchResult::EntrySelected:
    case ShopTable::TouchResult::Nothing:
      break;
  }
}

void ShopScene::buySelectedUpgrade() {
  ShopTableItem* item = shopPanel->selectedItem();
  if (!item) return;
  const bool gems = item->tabIndex == kGemTab;
  // Each currency has its own source: gems come from the counter, coins from the member.
  const int balance = gems ? gemBalance() : coinBalance;
  // Kept before upgrade() is called, so that the amount paid is the price the purchase was checked
  // against, even if the entry then moves on to a dearer level.
  const int price = item->upgradePrice;
  // A balance equal to the price is enough. With 500 coins and a price of 120, the purchase leaves
  // 380; with 100 coins nothing is bought or stored.
  if (balance >= price) {
    audioPlayer.playEffect("Click.wav");
    const std::string& purchases = storeKey(StoreKey::PurchasesDone);
    progressStore.setInteger(purchases, saturatingSum(progressStore.getInteger(purchases, 0), 1));
    progressStore.flush();
    if (gems) eng::logLine("Value %d - Price %d", balance, price);
    item->upgrade();
    if (gems) setGemBalance(balance - price);
    else setCoinBalance(balance - price);
  }
  // Bought or not, the entry and its "Upgrade" button show where the balance now stands.
  shopPanel->showItemState(item, gems ? gemBalance() : coinBalance);
}

void ShopScene::openHeroPanel() {
  audioPlayer.playEffect("Click.wav");
  heroPanel = HeroChangeScreen::create(this, services);
  // The hero panel is left through "Select", so that button is what must exist here.
  if (heroPanel && dropWithoutWayOut(heroPanel, heroPanel->selectButton, "hero")) return;
  if (!heroPanel) {
    eng::logLine("Hub: the hero panel could not be built");
    return;
  }
  if (crawlButton) crawlButton->changeToCanNotBePressed();
  heroPanelOpen = true;
  addChild(heroPanel, kPanelZ);
}

void ShopScene::touchHeroPanel(eng::Vec2 worldLocation) {
  // The panel clicks, picks, stores the pick on "Select" and runs its skill information panel; the
  // hub follows with its own state, "Crawl" and the heroes tile.
  HeroChangeScreen* panel = heroPanel;
  switch (panel->touch(worldLocation)) {
    // The skill information state is cleared as well, because that panel belongs to the hero panel
    // and must not be reached through the hub's pointer after it.
    case HeroChangeScreen::TouchResult::Selected:
      panelClosed();
      heroPanelOpen = false;
      skillInfoOpen = false;
      skillInfoPanel = nullptr;
      heroPanel = nullptr;  // it removes itself once it has slid away
      break;
    case HeroChangeScreen::TouchResult::HeroPicked:
      // The tile follows each pick at once, before "Select" has been pressed.
      if (heroesTile) heroesTile->selectHero(panel->selectedHero);
      break;
    case HeroChangeScreen::TouchResult::SkillInfoOpened:
      // Copied from the panel so that Escape can find the information panel's close button;
      // touches still go through the hero panel.
      skillInfoOpen = panel->skillInfoOpen;
      skillInfoPanel = panel->skillInfoPanel;
      break;
    case HeroChangeScreen::TouchResult::SkillInfoClosed:
      skillInfoOpen = false;
      skillInfoPanel = nullptr;
      break;
    case HeroChangeScreen::TouchResult::Nothing:
      break;
  }
}

// --- keys ------------------------------------------------------------------------------------------

const eng::Node* ShopScene::nodeForKey(eng::KeyCode key) const {
  // With a panel open, Return must give nothing: the key becomes a touch at the button's place,
  // and that touch would go to the panel lying over it.
  if (key == eng::KeyCode::Return) return anyPanelOpen() ? nullptr : crawlButton;
  if (key != eng::KeyCode::Escape) return nullptr;
  // The same order as in handleTouchBegan(), with one addition: the skill information is tested
  // before the hero panel, since both flags are set while it is shown and Escape should close the
  // inner one first.
  if (cursePanelOpen) return cursePanel ? cursePanel->closeButton : nullptr;
  if (achievementsPanelOpen) return achievementsPanel ? achievementsPanel->closeButton : nullptr;
  if (shopPanelOpen) return shopPanel ? shopPanel->closeButton : nullptr;
  // The hero panel has no close button: "Select" is its way out, keeping the hero shown as picked.
  if (skillInfoOpen) return skillInfoPanel ? skillInfoPanel->closeButton : nullptr;
  if (heroPanelOpen) return heroPanel ? heroPanel->selectButton : nullptr;
  return nullptr;
}

void ShopScene::handleKey(eng::KeyCode key) {
  // A key acts as a touch at the centre of its node, so it passes the same checks and has the same
  // effects as a finger there. A null node, from a key without meaning or a button that was not
  // made, does nothing.
  if (const eng::Node* node = nodeForKey(key)) handleTouchBegan(worldCentre(node));
}

}  // namespace game
