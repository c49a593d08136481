/*
 * Builds the upgrade panel with its tabs and entries, and turns touches on it into results for its
 * user. One entry is selected at a time; its name, level, price and description fill the labels
 * and decide whether "Upgrade" can be pressed. A tab change replaces the entries and selects the
 * first of the new ones. The panel takes no payment itself: it reports UpgradePressed, and the
 * caller pays and then calls showItemState() to refresh the labels.
 */
#include "game/shell/TouchGeometry.h"
#include "game/hub/ShopTable.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/Action.h"
#include "engine/services/Format.h"
#include "game/hub/ShopTableItem.h"
#include "game/hub/ShopTableTab.h"
#include "game/hub/UpgradeCatalogue.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/PanelLayout.h"
#include "game/widgets/PanelVeil.h"

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr float kHeightOfHub = 0.44f;
constexpr float kEdgeMarginOfHub = 0.015f;  // kept clear between the tabs and the screen's right edge
constexpr double kSlideSeconds = 0.5;
constexpr int kEntryZ = 100;
// Fractions of the table's height, indexed by tab and going down in steps of 0.175 from the top.
constexpr std::array<float, kUpgradeTabs> kTabHeights{0.9f, 0.725f, 0.55f, 0.375f, 0.2f};
// The level frame is drawn for a name field 458 units wide; it is 320 of them.
constexpr float kLevelFrameOfNameField = 320.0f / 458.0f;


eng::Label* centredLabel(eng::Node* parent, const char* text, float size, int z) {
  eng::Label* label = eng::Label::createWithTTF(text, kFont, size);
  if (!label) return nullptr;
  eng::Size box = parent->getContentSize();
  label->setPosition(box.width / 2, box.height / 2);
  parent->addChild(label, z);
  return label;
}

}  // namespace

ShopTable* ShopTable::create(eng::Node* layer, int coins, const GameServices& services) {
  auto* table = new (std::nothrow) ShopTable(services);
  if (!table) return nullptr;
  if (!eng::autoreleaseIfInitialised(table, layer && table->initWithFile("BigTable.png"))) return nullptr;
  table->parentLayer = layer;
  // The balance copies and bestLevel must be set before createVisualElements(), which creates the
  // first tab's entries from bestLevel and judges the first price against a copy.
  table->coinBalanceCopy = coins;
  eng::ProgressStore& store = services.store();
  int best = store.getInteger(storeKey(StoreKey::LevelsCompleted), 0);
  table->bestLevel = best < 0 ? 0 : best;
  table->gemBalanceCopy = store.getInteger(storeKey(StoreKey::Gem), 0);

  eng::Size hub = layer->getContentSize();
  table->setScale(kHeightOfHub * hub.height / table->getContentSize().height);
  table->setPosition(0.5f * hub.width, -0.5f * hub.height);
  table->runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, hub.height)));
  table->createVisualElements();
  // Comes after the children exist, because it measures how far they reach.
  table->keepWithinWidth(hub.width);
  return table;
}

void ShopTable::keepWithinWidth(float hubWidth) {
  // The tabs and the close button stand out to the right of the table. On a tall, narrow screen the
  // height alone would push them off the edge: the panel is then made smaller until they fit.
  float rightmost = getContentSize().width;
  for (const eng::Node* child : getChildren()) rightmost = std::max(rightmost, child->getBoundingBox().maxX());
  const float fromCentre = rightmost - getAnchorPoint().x * getContentSize().width;
  if (fromCentre <= 0) return;
  // The table stands at the hub's centre, so half the hub's width less the margin is free to its
  // right. For a centred table 1000 wide whose children reach 1200, fromCentre is 700; on a hub
  // 1080 wide, 523.8 / 700 allows a scale of about 0.748. A smaller scale is left as it is.
  const float widest = (0.5f - kEdgeMarginOfHub) * hubWidth / fromCentre;
  if (getScaleX() > widest) setScale(widest);
}

void ShopTable::createVisualElements() {
  PanelVeil::create(this);
  const float w = getContentSize().width;
  const float h = getContentSize().height;

  // The title on a frame over the top edge, the close button at its right.
  eng::Sprite* titleFrame = eng::Sprite::create("TextFrame.png");
  // Without the frame picture a quarter of the table's height stands in, so the title and the
  // close button still have a place and a size.
  const float frameHeight = titleFrame ? titleFrameHeight(*titleFrame) : 0.25f * h;
  const eng::Vec2 titleAt(0.5f * w, h + 0.85f * frameHeight);
  if (titleFrame) {
    titleFrame->setScale(0.25f * h / titleFrame->getContentSize().height);
    titleFrame->setAnchorPoint(eng::Vec2(0.5f, 0));
    titleFrame->setPosition(0.5f * w, h);
    addChild(titleFrame, 200);
  }
  if (eng::Label* title = eng::Label::createWithTTF("Upgrades", kFont, 0.8f * frameHeight)) {
    title->setPosition(titleAt);
    addChild(title, 300);
  }
  closeButton = eng::Sprite::create("ButtonClose.png");
  if (closeButton) {
    closeButton->setPosition(0.88f * w, titleAt.y);
    closeButton->setScale(0.25f * h / closeButton->getContentSize().height);
    closeButton->setAnchorPoint(eng::Vec2(0, 0.5f));
    addChild(closeButton, 400);
  }

  upgradeButton = ButtonLong::create(this, eng::Vec2(0.3f * w, 0.15f * h), "Upgrade");
  if (upgradeButton) addChild(upgradeButton, 300);

  eng::Sprite* nameField = eng::Sprite::create("NameField.png");
  if (nameField) {
    nameField->setPosition(0.35f * w, 0.525f * h);
    nameField->setScale(0.5f * w / nameField->getContentSize().width);
    addChild(nameField, 200);
    // "None" stays only until an entry is selected; showItemState() then replaces the text in this
    // label and the others.
    nameLabel = centredLabel(nameField, "None", 0.6f * nameField->getContentSize().height, 100);
  }

  if (eng::Sprite* levelFrame = eng::Sprite::create("LevelFrame.png")) {
    // Without a name field the frame's own width is the divisor, which makes the frame 0.5 * 320 /
    // 458, about 0.35, of the table's width.
    const float fieldWidth = nameField ? nameField->getContentSize().width : levelFrame->getContentSize().width;
    levelFrame->setPosition(0.775f * w, 0.525f * h);
    levelFrame->setScale(0.5f * w / fieldWidth * kLevelFrameOfNameField);
    addChild(levelFrame, 250);
    levelLabel = centredLabel(levelFrame, "None", 0.5f * levelFrame->getContentSize().height, 100);
  }

  priceIcon = eng::Sprite::create("CoinImage.png");
  if (priceIcon) {
    priceIcon->setPosition(0.55f * w, 0.15f * h);
    priceIcon->setScale(0.08f * h / priceIcon->getContentSize().height);
    addChild(priceIcon, 100);
  }
  priceLabel = eng::Label::createWithTTF("None", kFont, 0.08f * h);
  if (priceLabel) {
    // Anchored at its left edge, so that longer prices grow away from the icon.
    priceLabel->setAnchorPoint(eng::Vec2(0, 0.5f));
    priceLabel->setPosition(0.6f * w, 0.15f * h);
    addChild(priceLabel, 200);
  }

  if (eng::Sprite* descriptionField = eng::Sprite::create("DecsriptionField.png")) {
    descriptionField->setPosition(0.5f * w, 0.35f * h);
    descriptionField->setScale(0.8f * w / descriptionField->getContentSize().width);
    addChild(descriptionField, 200);
    eng::Size field = descriptionField->getContentSize();
    descriptionLabel = eng::Label::createWithTTF("None", kFont, 0.24f * field.height,
                                                 eng::Size(0.9f * field.width, 0.85f * field.height),
                                                 eng::TextHAlign::Center, eng::TextVAlign::Center);
    if (descriptionLabel) {
      descriptionLabel->setPosition(field.width / 2, field.height / 2);
      descriptionField->addChild(descriptionLabel, 200);
    }
  }

  for (int tab = 0; tab < kUpgradeTabs; ++tab) {
    ShopTableTab* button = ShopTableTab::create(this, eng::Vec2(w, kTabHeights[static_cast<size_t>(tab)] * h), tab);
    tabButtons[static_cast<size_t>(tab)] = button;
    if (button) addChild(button, 100);
  }
  if (tabButtons[0]) tabButtons[0]->selectTab();

  // Has to come last: it selects the first entry, which fills the labels and sets the "Upgrade"
  // button made above.
  createItems(0);
}

void ShopTable::createItems(int tab) {
  const float w = getContentSize().width;
  const float h = getContentSize().height;
  ShopTableItem* first = nullptr;
  for (int entry = 1; entry <= kUpgradesPerTab; ++entry) {
    // Five entries to a row, counted from 1. Entry 7 gives row 1 and column 1, so it stands at
    // 0.175w + 0.16w = 0.335w and 0.825h - 0.15h = 0.675h.
    const int row = (entry - 1) / 5;
    const int column = (entry - 1) % 5;
    const eng::Vec2 at(0.175f * w + static_cast<float>(column) * (0.8f * w / 5), 0.825f * h - static_cast<float>(row) * 0.15f * h);
    ShopTableItem* item = ShopTableItem::create(this, at, tab, entry, bestLevel, services_.store());
    if (!item) continue;
    addChild(item, kEntryZ);
    if (entry == 1) first = item;
  }
  // The first entry needs no level, so it can always be selected.
  if (first) selectEntry(first, balanceCopyFor(tab));
}

void ShopTable::recreateSkills(int tab) {
  // Gathered first and removed afterwards, because removing a child while walking the child list
  // would upset the walk. The type is tested and not the node name, so that locked entries, which
  // have no name, go too.
  std::vector<eng::Node*> entries;
  for (eng::Node* child : getChildren())
    if (dynamic_cast<ShopTableItem*>(child)) entries.push_back(child);
  for (eng::Node* entry : entries) removeChild(entry);
  showPriceIcon(tab);
  createItems(tab);
}

void ShopTable::showPriceIcon(int tab) {
  if (!priceIcon) return;
  if (!priceIcon->setTexture(tab == kGemTab ? "Gem.png" : "CoinImage.png")) return;
  // The two pictures may differ in height, so the scale is worked out again to keep the icon at
  // 0.08 of the table's height.
  priceIcon->setScale(0.08f * getContentSize().height / priceIcon->getContentSize().height);
}

int ShopTable::balanceCopyFor(int tab) const { return tab == kGemTab ? gemBalanceCopy : coinBalanceCopy; }

void ShopTable::removeTable() {
  // Once on its way out the panel answers no touch, whoever closed it.
  closing_ = true;
  // Ends a slide-in still running, which would otherwise work against the move down. The full hub
  // height then takes the panel out of view from wherever it had got to.
  stopAllActions();
  const float hubHeight = parentLayer ? parentLayer->getContentSize().height : 0;
  runAction(eng::Sequence::make(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -hubHeight)), eng::RemoveSelf::create()));
}

ShopTableItem* ShopTable::selectedItem() const {
  // Finds the selection by each entry's own flag, so no pointer is left behind when
  // recreateSkills() removes the entries. Null when none is selected.
  for (eng::Node* child : getChildren())
    if (child->getName() == ShopTableItem::kNodeName)
      if (auto* item = dynamic_cast<ShopTableItem*>(child); item && item->selectedFlag) return item;
  return nullptr;
}

void ShopTable::showItemState(ShopTableItem* item, int balance) {
  if (!item) return;
  if (nameLabel) nameLabel->setString(item->upgradeName);
  if (descriptionLabel) descriptionLabel->setString(item->upgradeDescription);
  if (levelLabel)
    levelLabel->setString(item->maxLevel == kUpgradeNoCap
                              ? eng::formatString("Lvl. %d/na", item->upgradeLevel)
                              : eng::formatString("Lvl. %d/%d", item->upgradeLevel, item->maxLevel));
  // At the cap the price reads "na" and the button is off, whatever the balance. Below it, a
  // balance equal to the price is enough: 120 against 120 can be pressed, 119 cannot.
  const bool atCap = item->isAtCap();
  if (priceLabel) priceLabel->setString(atCap ? std::string("na") : eng::formatString("%d", item->upgradePrice));
  if (upgradeButton) {
    if (!atCap && balance >= item->upgradePrice) upgradeButton->changeToCanBePressed();
    else upgradeButton->changeToCanNotBePressed();
  }
}

void ShopTable::selectEntry(ShopTableItem* item, int balance) {
  if (!item) return;
  // All entries are unselected first, so that selectedItem() has just one to find.
  for (eng::Node* child : getChildren())
    if (child->getName() == ShopTableItem::kNodeName)
      if (auto* entry = dynamic_cast<ShopTableItem*>(child)) entry->unSelectItem();
  item->selectItem();
  showItemState(item, balance);
}

ShopTable::TouchResult ShopTable::touch(eng::Vec2 worldLocation, int coins, int gems) {
  // The panel remains a child during the half second of its slide, so it can still be handed
  // touches.
  if (closing_) return TouchResult::Nothing;
  const eng::Vec2 location = convertToNodeSpace(worldLocation);

  if (holds(closeButton, location)) {
    click();
    removeTable();
    return TouchResult::Closed;
  }
  // A button that cannot be pressed does not swallow the touch; the tabs and entries are tried
  // next. Nothing is bought here, as the balances belong to the caller.
  if (upgradeButton && upgradeButton->canBePressed && holds(upgradeButton, location) && selectedItem())
    return TouchResult::UpgradePressed;

  for (ShopTableTab* tab : tabButtons) {
    if (!holds(tab, location)) continue;
    click();
    for (ShopTableTab* other : tabButtons) {
      if (!other) continue;
      if (other == tab) other->selectTab();
      else other->unSelectTab();
    }
    // The copies may be out of date after a purchase, so they are renewed before recreateSkills(),
    // which judges the first entry's price by them. Pressing the tab already shown rebuilds its
    // entries as well.
    coinBalanceCopy = coins;
    gemBalanceCopy = gems;
    recreateSkills(tab->tabIndex);
    return TouchResult::TabChanged;
  }

  // Locked entries carry no name, so they are never selected.
  for (eng::Node* child : getChildren()) {
    if (child->getName() != ShopTableItem::kNodeName || !holds(child, location)) continue;
    auto* item = dynamic_cast<ShopTableItem*>(child);
    if (!item) continue;
    click();
    coinBalanceCopy = coins;
    gemBalanceCopy = gems;
    // The entry's own tab decides whether its price is compared with the gems or the coins.
    selectEntry(item, balanceCopyFor(item->tabIndex));
    return TouchResult::EntrySelected;
  }
  return TouchResult::Nothing;
}

}  // namespace game
