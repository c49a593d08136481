// The hub with the upgrade shop and hero panels; each part is built once its panel is in the tree.
#include <gtest/gtest.h>

#include "ShopSceneTestSupport.h"
#include "game/hub/TileShop.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ButtonSmall.h"

using namespace game;

#include "game/hub/PickableLabel.h"
#include "game/hub/ShopTable.h"
#include "game/hub/ShopTableItem.h"
#include "game/hub/ShopTableTab.h"
#include "game/hud/MoneyLabel.h"
#include "game/progression/AchievementTable.h"


namespace {

// Entries are direct children of the panel, mixed with its other nodes, so they are picked out by
// type. The result is null when no entry is selected.
ShopTableItem* selectedItem(ShopTable* panel) {
  for (eng::Node* child : panel->getChildren())
    if (auto* item = dynamic_cast<ShopTableItem*>(child); item && item->selectedFlag) return item;
  return nullptr;
}

// Entries are found by their own number, which counts from 1, and not by their place among the
// children. Look an entry up again after a change of tab, because the panel puts new entries in
// place of the old ones.
ShopTableItem* item(ShopTable* panel, int number) {
  for (eng::Node* child : panel->getChildren())
    if (auto* entry = dynamic_cast<ShopTableItem*>(child); entry && entry->itemIndex == number) return entry;
  return nullptr;
}

}  // namespace

TEST(ShopScenePanelsTest, BuyingAnUpgradeWithCoinsCountsThePurchaseRaisesTheKeyAndLowersMoney) {
  // 250 coins pay for the first two levels but not the third: 250 less 100 leaves 150, less 120
  // leaves 30, and the next price is 140.
  HubFixture f(HubFixture::withStore({{storeKey(StoreKey::Money), 250}}));
  ShopScene* hub = f.hub();
  f.tapAndSettle(hub->shopTile);
  ASSERT_TRUE(hub->shopPanelOpen);
  ShopTable* panel = hub->shopPanel;
  EXPECT_EQ(panel->getLocalZOrder(), 910);
  EXPECT_FALSE(hub->crawlButton->canBePressed);
  ShopTableItem* first = selectedItem(panel);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->upgradePrice, 100);  // tab 0 entry 1 at level 0

  // Drops the click that opened the panel, so the next take holds the upgrade's sound alone.
  f.takeSounds();
  f.rt.store.flushes();
  // Entering the hub may already have flushed, so this count serves as the offset of the
  // purchase's first flush in the list.
  const size_t flushesBefore = f.rt.store.flushCount();
  f.rt.tapNode(panel->upgradeButton);
  EXPECT_EQ(f.takeSounds(), kClickOnly);
  EXPECT_EQ(f.stored(StoreKey::PurchasesDone), 1);
  EXPECT_EQ(f.rt.store.getInteger(upgradeKey(0, 1), 0), 1);
  EXPECT_EQ(f.stored(StoreKey::Money), 150);
  // The hub keeps its own balance beside the stored one, and the counter shows it as text. All
  // three have to agree after a purchase.
  EXPECT_EQ(hub->coinBalance, 150);
  EXPECT_EQ(hub->coinCounter->amountLabel->getString(), "150");
  // Purchases, the upgrade key and the balance: each written and flushed on its own, in that order.
  const auto& flushes = f.rt.store.flushes();
  ASSERT_EQ(flushes.size(), flushesBefore + 3);
  EXPECT_EQ(flushes[flushesBefore], eng::MemoryProgressStore::KeySet{storeKey(StoreKey::PurchasesDone)});
  EXPECT_EQ(flushes[flushesBefore + 1], eng::MemoryProgressStore::KeySet{upgradeKey(0, 1)});
  EXPECT_EQ(flushes[flushesBefore + 2], eng::MemoryProgressStore::KeySet{storeKey(StoreKey::Money)});
  // The panel redraws the entry that was just bought without a new selection: level 1, and the
  // price of the following level.
  EXPECT_EQ(panel->levelLabel->getString(), "Lvl. 1/na");
  EXPECT_EQ(panel->priceLabel->getString(), "120");
  EXPECT_TRUE(panel->upgradeButton->canBePressed);  // 150 covers 120

  f.rt.tapNode(panel->upgradeButton);
  EXPECT_EQ(f.stored(StoreKey::Money), 30);
  EXPECT_FALSE(panel->upgradeButton->canBePressed);  // 30 does not cover 140
  f.takeSounds();
  f.rt.tapNode(panel->upgradeButton);  // grey: nothing
  EXPECT_TRUE(f.takeSounds().empty());
  // The tap on the grey button counted no purchase and took no coins, so both values are those of
  // the second purchase.
  EXPECT_EQ(f.stored(StoreKey::PurchasesDone), 2);
  EXPECT_EQ(f.stored(StoreKey::Money), 30);

  // Closing gives the crawl button back, which opening the panel had greyed.
  f.rt.tapNode(panel->closeButton);
  EXPECT_FALSE(hub->shopPanelOpen);
  EXPECT_TRUE(hub->crawlButton->canBePressed);
}

TEST(ShopScenePanelsTest, CollectedAchievementGemsPayForAGemUpgradeInTheSameVisit) {
  // Bats at level 3 with 1 collected: 2 gems to collect on top of the 4 owned.
  HubFixture f(HubFixture::withStore({{storeKey(StoreKey::Gem), 4},
                                      {storeKey(StoreKey::BatsKilled), 300},
                                      {achievementRewardKey(0), 1}}));
  ShopScene* hub = f.hub();
  f.tapAndSettle(hub->achievementsTile);
  f.rt.tapNode(hub->achievementsPanel->collectButton);
  // The achievements panel has to be closed first, because the hub's tiles do not answer while a
  // panel is open.
  f.tapAndSettle(hub->achievementsPanel->closeButton);
  EXPECT_EQ(f.stored(StoreKey::Gem), 6);

  f.tapAndSettle(hub->shopTile);
  ShopTable* panel = hub->shopPanel;
  ASSERT_NE(panel, nullptr);
  // The last tab is paid in gems. Its first entry costs 5, more than the 4 gems owned on entry, so
  // the purchase succeeds only if the 2 collected gems already count.
  f.rt.tapNode(panel->tabButtons[4]);
  ShopTableItem* first = selectedItem(panel);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->tabIndex, 4);
  ASSERT_EQ(first->upgradePrice, 5);
  ASSERT_TRUE(panel->upgradeButton->canBePressed);
  f.rt.tapNode(panel->upgradeButton);
  EXPECT_EQ(f.stored(StoreKey::Gem), 4 + 2 - 5);
  EXPECT_EQ(hub->gemCounter->countLabel->getString(), "1");
  EXPECT_EQ(f.rt.store.getInteger(upgradeKey(4, 1), 0), 1);
  // The log names the balance before the payment, 6, and not the 1 that is left.
  EXPECT_EQ(f.rt.log.lines().back(), "Value 6 - Price 5");
}

TEST(ShopScenePanelsTest, SwitchingTabsAfterAPurchaseJudgesTheNewTabByTheCoinsLeft) {
  // One coin short of two purchases at 100: after the first, 99 are left and the next tab's first
  // entry must be refused.
  HubFixture f(HubFixture::withStore({{storeKey(StoreKey::Money), 199}}));
  ShopScene* hub = f.hub();
  f.tapAndSettle(hub->shopTile);
  ShopTable* panel = hub->shopPanel;
  f.rt.tapNode(panel->upgradeButton);  // 100 spent, 99 left
  f.rt.tapNode(panel->tabButtons[1]);  // Knight tab: its first entry costs 100
  // The panel judges prices by its own copy of the balance, so the change of tab must bring that
  // copy up to date with the hub.
  EXPECT_EQ(panel->coinBalanceCopy, 99);
  EXPECT_FALSE(panel->upgradeButton->canBePressed);
  // Looked up after the change of tab, so this is the new tab's entry. It can be selected although
  // the button was grey for the first one.
  ShopTableItem* second = item(panel, 2);
  ASSERT_NE(second, nullptr);
  f.rt.tapNode(second);
  EXPECT_TRUE(second->selectedFlag);
  EXPECT_EQ(panel->nameLabel->getString(), second->upgradeName);
}

TEST(ShopScenePanelsTest, WhileTheShopPanelIsOpenTilesCrawlAndHomeDoNothing) {
  // A pointer to member names a tile without a hub at hand, so one table can serve the fresh hub
  // that each case builds.
  struct Case {
    const char* name;
    TileShop* ShopScene::*opener;
  };
  const Case cases[] = {{"shop", &ShopScene::shopTile},
                        {"curse", &ShopScene::curseTile},
                        {"achievements", &ShopScene::achievementsTile},
                        {"heroes", &ShopScene::heroesTile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HubFixture f;
    ShopScene* hub = f.hub();
    f.tapAndSettle(hub->*c.opener);
    ASSERT_TRUE(hub->anyPanelOpen());
    // Taken with the panel already open: a second panel would raise this count.
    const size_t children = hub->getChildrenCount();
    // Touch the parts of each control that the panel does not cover: the other tiles open nothing.
    std::vector<eng::Node*> others{hub->crawlButton, hub->homeButton};
    for (const Case& other : cases)
      if (other.opener != c.opener) others.push_back(hub->*other.opener);
    for (eng::Node* node : others) {
      // Clears what came before, so any sound found after the tap was caused by it.
      f.takeSounds();
      f.rt.tapNode(node);
      EXPECT_TRUE(f.takeSounds().empty());
    }
    EXPECT_EQ(hub->getChildrenCount(), children);
    EXPECT_EQ(f.runningLayer(), "ShopScene");
    // Escape still gets through while the tiles are held, and it closes each of the four panels.
    f.rt.key(eng::KeyCode::Escape);
    EXPECT_FALSE(hub->anyPanelOpen());
  }
}

#include "game/hub/HeroChangeScreen.h"
#include "game/hub/HeroChangeScreenSkill.h"
#include "game/hub/HeroSkillTable.h"

TEST(ShopScenePanelsTest, HeroPanelPicksAHeroAndSelectStoresIt) {
  HubFixture f;
  ShopScene* hub = f.hub();
  f.tapAndSettle(hub->heroesTile);
  ASSERT_TRUE(hub->heroPanelOpen);
  HeroChangeScreen* panel = hub->heroPanel;
  f.rt.tapNode(panel->mageFrame);
  EXPECT_EQ(panel->selectedHero, 2);
  EXPECT_EQ(f.stored(StoreKey::SelectedHero), 1);  // nothing stored before "Select"
  f.rt.advance(0.5);
  // The mage figure on the hub's own tile is expected at 0.45 of the tile's height half a second
  // after the pick, while the store still names hero 1.
  EXPECT_NEAR(hub->heroesTile->mageFigure->getPositionY(), 0.45f * hub->heroesTile->getContentSize().height, 0.01f);

  // Over the skill information only its close button answers.
  f.rt.tapNode(panel->skillIcons[3]);
  ASSERT_TRUE(hub->skillInfoOpen);
  EXPECT_EQ(hub->skillInfoPanel->getLocalZOrder(), 920);
  // Lets the information panel finish rising, so the tap on the warrior is made with it fully in
  // place.
  f.rt.advance(0.5);
  f.rt.tapNode(panel->warriorFrame);
  EXPECT_EQ(panel->selectedHero, 2);
  // Escape closes the topmost panel alone: the hero panel beneath stays open and takes the select
  // press that follows.
  f.rt.key(eng::KeyCode::Escape);
  EXPECT_FALSE(hub->skillInfoOpen);
  f.rt.advance(0.5);

  f.rt.tapNode(panel->selectButton);
  EXPECT_FALSE(hub->heroPanelOpen);
  // The mage picked before the information was opened is what gets stored, so neither the blocked
  // tap nor the closing changed the pick.
  EXPECT_EQ(f.stored(StoreKey::SelectedHero), 2);
  EXPECT_TRUE(hub->crawlButton->canBePressed);
}

// Covers the two controls that leave the hub, apart from the tiles, with the hero panel on top.
TEST(ShopScenePanelsTest, WhileTheHeroPanelIsOpenTilesCrawlAndHomeDoNothing) {
  HubFixture f;
  ShopScene* hub = f.hub();
  f.tapAndSettle(hub->heroesTile);
  ASSERT_TRUE(hub->heroPanelOpen);
  // With the panel counted in, an unchanged number afterwards means that the taps added nothing to
  // the hub.
  const size_t children = hub->getChildrenCount();
  for (eng::Node* node : std::vector<eng::Node*>{hub->crawlButton, hub->homeButton}) {
    f.takeSounds();
    f.rt.tapNode(node);
    EXPECT_TRUE(f.takeSounds().empty());
  }
  EXPECT_EQ(hub->getChildrenCount(), children);
  EXPECT_EQ(f.runningLayer(), "ShopScene");
  f.rt.key(eng::KeyCode::Escape);  // the hero panel leaves through "Select"
  EXPECT_FALSE(hub->heroPanelOpen);
}
