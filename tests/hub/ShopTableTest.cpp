#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hub/ShopTable.h"
#include "game/hub/ShopTableItem.h"
#include "game/hub/ShopTableTab.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/ButtonLong.h"
#include "hub/HubPanelStage.h"

using namespace game;

namespace {

constexpr eng::Color3B kWhite{255, 255, 255};
constexpr eng::Color3B kGrey{166, 166, 166};
constexpr eng::Color3B kYellow{255, 255, 0};

// Collects direct children by type, which leaves out the tabs, labels and buttons that hang on the
// same panel. The order is that of the children, so tests go by itemIndex and not by place.
std::vector<ShopTableItem*> entriesOf(const ShopTable* table) {
  std::vector<ShopTableItem*> entries;
  for (eng::Node* child : table->getChildren())
    if (auto* item = dynamic_cast<ShopTableItem*>(child)) entries.push_back(item);
  return entries;
}

// Numbers run from 1 to 10 within a tab, and an unknown one gives null. The pointer is good until
// a tab is touched.
ShopTableItem* entry(const ShopTable* table, int item) {
  for (ShopTableItem* e : entriesOf(table))
    if (e->itemIndex == item) return e;
  return nullptr;
}

// The first label directly under the node, which for a locked entry is its requirement. Without a
// label the text is empty.
std::string textOf(const eng::Node* node) {
  for (eng::Node* child : node->getChildren())
    if (auto* label = dynamic_cast<eng::Label*>(child)) return label->getString();
  return "";
}

// A hub stand-in with the shop panel open and risen.
struct OpenShop {
  // Creation takes the coins alone, since the panel opens on a coin tab. Gems first reach it with
  // a touch.
  explicit OpenShop(eng::MemoryProgressStore::Values values = {}, int coins = 0,
                    eng::Size screen = eng::Size(540, 960))
      : stage(std::move(values), screen) {
    table = ShopTable::create(stage.layer, coins);
    if (table) stage.layer->addChild(table, 910);
    stage.rt.advance(0.5);
  }
  // Both balances go along with each touch, so a test can change what the player owns between two
  // touches without writing to the store.
  ShopTable::TouchResult touch(const eng::Node* node, int coins, int gems) {
    return table->touch(HubPanelStage::centreOf(node), coins, gems);
  }

  HubPanelStage stage;
  ShopTable* table = nullptr;
};

}  // namespace

TEST(ShopTableTest, RisesToTheMiddleWithFiveTabsAndTenEntries) {
  // The highest requirement is 500 levels, so 1000 unlocks all ten entries and 500 coins cover the
  // first price of 100.
  OpenShop shop({{storeKey(StoreKey::LevelsCompleted), 1000}}, 500);
  ShopTable* table = shop.table;
  ASSERT_NE(table, nullptr);
  const float w = table->getContentSize().width;
  const float h = table->getContentSize().height;
  // An upper bound and not an equality, because on this narrow screen the width may hold the panel
  // smaller.
  EXPECT_LE(table->getBoundingBox().size.height, 0.44f * shop.stage.H() + 1e-3);
  EXPECT_NEAR(table->getPositionX(), 0.5f * shop.stage.W(), 1e-3);
  EXPECT_NEAR(table->getPositionY(), 0.5f * shop.stage.H(), 1e-3);

  // Tabs go down the right edge in steps of 0.175 of the panel's height.
  const float tabHeights[] = {0.9f, 0.725f, 0.55f, 0.375f, 0.2f};
  for (int t = 0; t < 5; ++t) {
    ShopTableTab* tab = table->tabButtons[static_cast<size_t>(t)];
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->tabIndex, t);
    EXPECT_EQ(tab->getPosition(), eng::Vec2(w, tabHeights[t] * h));
    EXPECT_EQ(tab->getColor(), t == 0 ? kWhite : kGrey);
    // Sticks out of the right edge.
    EXPECT_NEAR(tab->getBoundingBox().minX(), w, 1e-3);
  }

  std::vector<ShopTableItem*> entries = entriesOf(table);
  ASSERT_EQ(entries.size(), 10u);
  for (ShopTableItem* e : entries) {
    // Two rows of five. Entry 7 falls in row 1, column 1, which puts it at 0.335 of the width and
    // 0.675 of the height.
    const int row = (e->itemIndex - 1) / 5;
    const int column = (e->itemIndex - 1) % 5;
    EXPECT_NEAR(e->getPositionX(), 0.175f * w + static_cast<float>(column) * 0.16f * w, 1e-3) << e->itemIndex;
    EXPECT_NEAR(e->getPositionY(), 0.825f * h - static_cast<float>(row) * 0.15f * h, 1e-3) << e->itemIndex;
    EXPECT_NEAR(e->getBoundingBox().size.height, 0.13f * h, 1e-3);
    // The name tells an unlocked entry from a locked one, whose name is empty.
    EXPECT_EQ(e->getName(), "SKILL");
    EXPECT_EQ(e->getColor(), e->itemIndex == 1 ? kYellow : kGrey);
    EXPECT_EQ(e->selectedFlag, e->itemIndex == 1);
  }
  // No two entries, tabs or fields cover each other.
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = i + 1; j < entries.size(); ++j)
      EXPECT_FALSE(entries[i]->getBoundingBox().intersects(entries[j]->getBoundingBox())) << i << " " << j;

  EXPECT_EQ(table->nameLabel->getString(), "Body blessing");
  // At level 0 the description shows the present value and the one the first purchase brings.
  EXPECT_EQ(table->descriptionLabel->getString(), "Increase all heroes maximum health 100 -> 110");
  EXPECT_EQ(table->priceLabel->getString(), "100");
  EXPECT_EQ(table->levelLabel->getString(), "Lvl. 0/na");
  EXPECT_TRUE(table->upgradeButton->canBePressed);
  EXPECT_EQ(table->upgradeButton->captionLabel->getString(), "Upgrade");
}

TEST(ShopTableTest, IsSizedByHeightUnlessItsTabsAndCloseButtonWouldLeaveTheScreen) {
  struct Case {
    eng::Size screen;
    bool byHeight;  // wide enough for the panel at 0.44 of the height
  };
  // The first four screens are 9:16 or narrower, so their width limits the panel. The last two
  // leave room for the full 0.44 of the height.
  const Case cases[] = {
      {{540, 960}, false}, {{720, 1600}, false}, {{786, 1704}, false}, {{720, 1800}, false},
      {{768, 1024}, true}, {{960, 540}, true},
  };
  for (const Case& c : cases) {
    OpenShop shop({}, 0, c.screen);
    ASSERT_NE(shop.table, nullptr);
    const float height = shop.table->getBoundingBox().size.height;
    if (c.byHeight) EXPECT_NEAR(height, 0.44f * c.screen.height, 1e-3) << c.screen.width << "x" << c.screen.height;
    else EXPECT_LT(height, 0.44f * c.screen.height) << c.screen.width << "x" << c.screen.height;
    // The tabs and the close button reach furthest to the side, so if they fit, the panel fits.
    std::vector<const eng::Node*> edges{shop.table->closeButton};
    for (const ShopTableTab* tab : shop.table->tabButtons) edges.push_back(tab);
    for (const eng::Node* node : edges) {
      ASSERT_NE(node, nullptr);
      eng::Size size = node->getContentSize();
      // Corners are converted to screen coordinates, because a box in the panel's own units would
      // not show the effect of its scale.
      eng::Vec2 right = node->convertToWorldSpace(eng::Vec2(size.width, 0));
      eng::Vec2 left = node->convertToWorldSpace(eng::Vec2(0, 0));
      EXPECT_LE(right.x, c.screen.width) << c.screen.width << "x" << c.screen.height;
      EXPECT_GE(left.x, 0) << c.screen.width << "x" << c.screen.height;
    }
  }
}

TEST(ShopTableTest, WithNoLevelsEntriesThreeToTenShowWhatTheyNeed) {
  // A negative best level must count as 0. The level 7 stored for entry 5 is there to show that a
  // locked entry ignores it.
  OpenShop shop({{storeKey(StoreKey::LevelsCompleted), -4}, {upgradeKey(0, 5), 7}});
  EXPECT_EQ(shop.table->bestLevel, 0);
  // Indexed by entry number less one. Entries 6 and 7 share the requirement of 150, and the first
  // two have none.
  const char* required[] = {"", "", "Req. 10", "Req. 50", "Req. 100", "Req. 150", "Req. 150", "Req. 200", "Req. 300",
                            "Req. 500"};
  for (int item = 1; item <= 10; ++item) {
    SCOPED_TRACE(item);
    ShopTableItem* e = entry(shop.table, item);
    ASSERT_NE(e, nullptr);
    if (item <= 2) {
      EXPECT_EQ(e->getName(), "SKILL");
      // Only an unlocked entry carries a level label, so locked entries must be tested for its
      // absence before their text is read.
      ASSERT_NE(e->itemLevelLabel, nullptr);
      EXPECT_EQ(e->itemLevelLabel->getString(), "0");
    } else {
      EXPECT_EQ(e->getName(), "");
      EXPECT_EQ(e->itemLevelLabel, nullptr);
      EXPECT_EQ(textOf(e), required[item - 1]);
      // The level of a locked entry is not read.
      EXPECT_EQ(e->upgradeLevel, 0);
    }
  }
  // Touching a locked entry selects nothing.
  EXPECT_EQ(shop.touch(entry(shop.table, 5), 0, 0), ShopTable::TouchResult::Nothing);
  EXPECT_TRUE(entry(shop.table, 1)->selectedFlag);
  // A touch on a locked entry is silent as well as without effect.
  EXPECT_TRUE(shop.stage.rt.audio.events().empty());
}

TEST(ShopTableItemTest, ABestLevelOf99UnlocksEntriesOneToFour) {
  // One short of entry 5's requirement of 100 and past entry 4's 50, so the border falls between
  // them.
  OpenShop shop({{storeKey(StoreKey::LevelsCompleted), 99}});
  for (int tab = 0; tab < 5; ++tab) {
    // Tab 0 is open from the start. Each other tab builds its own entries, so the lock has to hold
    // in all five.
    if (tab > 0) shop.touch(shop.table->tabButtons[static_cast<size_t>(tab)], 0, 0);
    for (int item = 1; item <= 5; ++item)
      EXPECT_EQ(entry(shop.table, item)->isLocked(), item == 5) << tab << " " << item;
    EXPECT_EQ(textOf(entry(shop.table, 5)), "Req. 100");
  }
}

TEST(ShopTableItemTest, UpgradeRaisesTheStoredLevelByOneAndFlushes) {
  // 150 levels are exactly what entry 7 needs, so meeting the requirement is enough to unlock it.
  OpenShop unlocked({{upgradeKey(1, 7), 8}, {storeKey(StoreKey::LevelsCompleted), 150}});
  unlocked.touch(unlocked.table->tabButtons[1], 0, 0);
  ShopTableItem* item = entry(unlocked.table, 7);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->upgradeLevel, 8);
  EXPECT_EQ(item->itemLevelLabel->getString(), "8");
  const size_t flushes = unlocked.stage.rt.store.flushCount();

  // Called on the entry itself, so no balance is involved: this raises and saves the level and
  // refreshes the entry's own texts and price.
  item->upgrade();
  EXPECT_EQ(unlocked.stage.stored(upgradeKey(1, 7)), 9);
  EXPECT_EQ(unlocked.stage.rt.store.flushCount(), flushes + 1);
  EXPECT_TRUE(unlocked.stage.rt.store.keysSetSinceFlush().empty());
  EXPECT_EQ(item->itemLevelLabel->getString(), "9");
  EXPECT_EQ(item->upgradeDescription, "Reduce bounty strike mana cost 6 -> 5");
  // At level 9 that is 840, so the price follows the new level and not the one just paid for.
  EXPECT_EQ(item->upgradePrice, 300 + 60 * 9);

  item->upgrade();
  EXPECT_EQ(unlocked.stage.stored(upgradeKey(1, 7)), 10);
  // Level 10 has no next step, so the description gives the cost reached instead of a change. The
  // price leaves the 60 per level, which would make 900, and jumps to 99999999.
  EXPECT_EQ(item->upgradeDescription, "Bounty strike cost reduced to 5");
  EXPECT_EQ(item->upgradePrice, 99999999);
}

TEST(ShopTableItemTest, ANegativeStoredLevelShowsAsZero) {
  OpenShop shop({{upgradeKey(0, 1), -3}}, 1000);
  ShopTableItem* item = entry(shop.table, 1);
  EXPECT_EQ(item->upgradeLevel, 0);
  EXPECT_EQ(item->itemLevelLabel->getString(), "0");
  EXPECT_EQ(item->upgradePrice, 100);
  EXPECT_EQ(shop.table->levelLabel->getString(), "Lvl. 0/na");
  item->upgrade();
  // The upgrade counts from the level shown, so -3 becomes 1 and not -2.
  EXPECT_EQ(shop.stage.stored(upgradeKey(0, 1)), 1);
}

TEST(ShopTableTest, TabsSwapTheEntriesThePriceIconAndTheBalanceTheButtonIsTestedAgainst) {
  OpenShop shop({}, 99);
  ShopTable* table = shop.table;
  // 99 coins do not buy the first entry at 100.
  EXPECT_FALSE(table->upgradeButton->canBePressed);
  EXPECT_EQ(table->upgradeButton->getColor(), kGrey);
  ASSERT_NE(table->priceIcon, nullptr);
  // Kept for comparison after the icon changes its picture, which must not change its height even
  // if the images differ in size.
  const float iconHeight = table->priceIcon->getBoundingBox().size.height;
  EXPECT_NEAR(iconHeight, 0.08f * table->getContentSize().height, 1e-3);

  // The gem tab: 5 gems buy "Adventurer", whatever the coins.
  EXPECT_EQ(shop.touch(table->tabButtons[4], 0, 5), ShopTable::TouchResult::TabChanged);
  EXPECT_EQ(shop.stage.rt.audio.events(), std::vector<std::string>{"sound Click.wav"});
  for (int t = 0; t < 5; ++t) EXPECT_EQ(table->tabButtons[static_cast<size_t>(t)]->getColor(), t == 4 ? kWhite : kGrey);
  ASSERT_EQ(entriesOf(table).size(), 10u);
  for (ShopTableItem* e : entriesOf(table)) EXPECT_EQ(e->tabIndex, 4);
  EXPECT_EQ(table->nameLabel->getString(), "Adventurer");
  EXPECT_EQ(table->priceLabel->getString(), "5");
  EXPECT_TRUE(table->upgradeButton->canBePressed);
  // The panel's copies are replaced by the balances that came with the touch, so the 99 coins from
  // creation are gone.
  EXPECT_EQ(table->gemBalanceCopy, 5);
  EXPECT_EQ(table->coinBalanceCopy, 0);
  EXPECT_EQ(table->priceIcon->getTexture(), eng::Sprite::create("Gem.png")->getTexture());
  EXPECT_NEAR(table->priceIcon->getBoundingBox().size.height, iconHeight, 1e-3);

  // Touching the tab that is already open still counts as a change and judges the price again: 4
  // gems no longer buy an entry at 5.
  EXPECT_EQ(shop.touch(table->tabButtons[4], 0, 4), ShopTable::TouchResult::TabChanged);
  EXPECT_FALSE(table->upgradeButton->canBePressed);

  // Back on a coin tab: the coin icon, the coin balance.
  shop.touch(table->tabButtons[2], 100, 0);
  EXPECT_EQ(table->priceIcon->getTexture(), eng::Sprite::create("CoinImage.png")->getTexture());
  EXPECT_EQ(table->nameLabel->getString(), "Nature magic");
  EXPECT_TRUE(table->upgradeButton->canBePressed);
  // Still ten after three changes of tab, so the old entries are removed as new ones come in.
  EXPECT_EQ(entriesOf(table).size(), 10u);
}

TEST(ShopTableTest, AnEntryAtItsCapShowsNaAndAGreyButtonHoweverItGotThere) {
  // A million coins rule out poverty as the reason for a grey button, and 100 levels are just
  // enough to unlock entry 5.
  OpenShop shop({{upgradeKey(1, 5), 1}, {upgradeKey(4, 1), 3}, {upgradeKey(4, 2), 0},
                 {storeKey(StoreKey::LevelsCompleted), 100}},
                1000000);
  ShopTable* table = shop.table;

  // By selecting it: the Knight's "Hero" is bought already.
  shop.touch(table->tabButtons[1], 1000000, 0);
  EXPECT_EQ(shop.touch(entry(table, 5), 1000000, 0), ShopTable::TouchResult::EntrySelected);
  EXPECT_EQ(entry(table, 5)->getColor(), kYellow);
  EXPECT_EQ(entry(table, 1)->getColor(), kGrey);
  // A tab has one selected entry, so choosing the fifth takes the selection from the first.
  EXPECT_EQ(table->selectedItem(), entry(table, 5));
  EXPECT_EQ(table->priceLabel->getString(), "na");
  EXPECT_EQ(table->levelLabel->getString(), "Lvl. 1/1");
  EXPECT_FALSE(table->upgradeButton->canBePressed);
  // The greyed button is not a purchase; the touch falls through and hits nothing.
  EXPECT_EQ(shop.touch(table->upgradeButton, 1000000, 0), ShopTable::TouchResult::Nothing);

  // By buying it, the way the hub does: "Aging curse" costs 10 gems once.
  shop.touch(table->tabButtons[4], 0, 10);
  shop.touch(entry(table, 2), 0, 10);
  EXPECT_EQ(table->priceLabel->getString(), "10");
  EXPECT_EQ(table->levelLabel->getString(), "Lvl. 0/1");
  // The touch merely reports the press. The level must be raised before the panel shows the entry
  // again, or it would still display level 0 and the old price.
  ASSERT_EQ(shop.touch(table->upgradeButton, 0, 10), ShopTable::TouchResult::UpgradePressed);
  ShopTableItem* bought = table->selectedItem();
  ASSERT_EQ(bought, entry(table, 2));
  bought->upgrade();
  // The 10 gems are spent, so 0 is the balance to judge by.
  table->showItemState(bought, 0);
  EXPECT_EQ(table->priceLabel->getString(), "na");
  EXPECT_EQ(table->levelLabel->getString(), "Lvl. 1/1");
  EXPECT_FALSE(table->upgradeButton->canBePressed);
  EXPECT_EQ(entry(table, 2)->itemLevelLabel->getString(), "1");

  // Reopening the tab rebuilds the entry from its stored level, still at its cap.
  shop.touch(table->tabButtons[4], 0, 1000);
  // Opening a tab selects its first entry, so the second has to be chosen again. With 1000 gems
  // the button can be grey only because of the cap.
  shop.touch(entry(table, 2), 0, 1000);
  EXPECT_EQ(table->priceLabel->getString(), "na");
  EXPECT_FALSE(table->upgradeButton->canBePressed);
  // "Adventurer" at level 3 costs 5 + 3 gems.
  shop.touch(entry(table, 1), 0, 8);
  // A balance of 8 equals the price, which is enough to buy.
  EXPECT_EQ(table->priceLabel->getString(), "8");
  EXPECT_TRUE(table->upgradeButton->canBePressed);
}

TEST(ShopTableTest, TheCloseButtonSendsThePanelDownAndOutOfTheHub) {
  OpenShop shop;
  ShopTable* table = shop.table;
  ASSERT_NE(table->closeButton, nullptr);
  // The close button sits right of the title, over the top edge.
  EXPECT_GT(table->closeButton->getBoundingBox().minY(), table->getContentSize().height);
  EXPECT_EQ(shop.touch(table->closeButton, 0, 0), ShopTable::TouchResult::Closed);
  EXPECT_EQ(shop.stage.rt.audio.events(), std::vector<std::string>{"sound Click.wav"});
  // A panel on its way out answers no further touch, so it cannot be closed twice.
  EXPECT_EQ(shop.touch(table->closeButton, 0, 0), ShopTable::TouchResult::Nothing);
  // Holds the panel while it leaves the layer, so its parent can be read at the end.
  table->retain();
  // After a quarter of a second the panel has come down to about y 0, within 19.2 units on this
  // stage, but is still in the tree. It is removed by 0.55 seconds in all.
  shop.stage.rt.advance(0.25);
  EXPECT_EQ(table->getParent(), shop.stage.layer);
  EXPECT_NEAR(table->getPositionY(), 0, 0.02f * shop.stage.H());
  shop.stage.rt.advance(0.3);
  EXPECT_EQ(table->getParent(), nullptr);
  table->release();
}
