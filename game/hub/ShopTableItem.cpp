#include "game/hub/ShopTableItem.h"

#include <new>

#include "engine/services/Format.h"
#include "game/hub/ShopTable.h"
#include "game/hub/UpgradeCatalogue.h"
#include "game/shell/StoreKeys.h"

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr float kHeightOfTable = 0.13f;
constexpr float kPictureFraction = 0.95f;

// A picture behind the entry's frame (whose window is transparent), filling 95 % of it.
void addPictureBehind(eng::Sprite* entry, const std::string& image) {
  eng::Sprite* picture = eng::Sprite::create(image);
  if (!picture) return;
  eng::Size size = entry->getContentSize();
  eng::Size own = picture->getContentSize();
  picture->setPosition(size.width / 2, size.height / 2);
  picture->setScale(kPictureFraction * size.width / own.width, kPictureFraction * size.height / own.height);
  entry->addChild(picture, -2);
}

}  // namespace

ShopTableItem* ShopTableItem::create(ShopTable* table, eng::Vec2 position, int tab, int entry, int bestLevel,
                                     eng::ProgressStore& store) {
  auto* item = new (std::nothrow) ShopTableItem();
  if (!item) return nullptr;
  item->progressStore = &store;
  if (!eng::autoreleaseIfInitialised(item, table && item->initWithFile("SkillButton.png"))) return nullptr;
  item->parentTable = table;
  item->tabIndex = tab;
  item->itemIndex = entry;
  item->bestLevel = bestLevel;
  item->setPosition(position);
  item->setScale(kHeightOfTable * table->getContentSize().height / item->getContentSize().height);
  item->setColor(kUnselectedTint);
  item->createVisualElements();
  item->setSkillInformation();
  item->setPrice();
  return item;
}

void ShopTableItem::createVisualElements() {
  requiredLevel = upgradeRequiredLevel(itemIndex);
  eng::Size size = getContentSize();
  if (!isLocked()) {
    setName(kNodeName);
    const std::string& key = upgradeKey(tabIndex, itemIndex);
    int stored = progressStore->getInteger(key, 0);
    // A save can hold a level past the cap, which the shop never sells: it counts as the cap, as in a run.
    reportUpgradeAboveCap(tabIndex, itemIndex, stored);
    upgradeLevel = cappedUpgradeLevel(tabIndex, itemIndex, stored);
    addPictureBehind(this, key);
    itemLevelLabel = eng::Label::createWithTTF(eng::formatString("%d", upgradeLevel), kFont, 0.35f * size.height);
    if (itemLevelLabel) {
      // Right-aligned at 0.85 of the width, centred at 0.2 of the height at its own size; held by its
      // bottom edge, so that text drawn a grid step larger grows up into the icon, not out of it.
      itemLevelLabel->setAnchorPoint(eng::Vec2(1, 0));
      itemLevelLabel->setPosition(0.85f * size.width, 0.2f * size.height - 0.5f * itemLevelLabel->getContentSize().height);
      addChild(itemLevelLabel, 200);
    }
    return;
  }
  addPictureBehind(this, "Cooldown.png");
  if (eng::Label* required =
          eng::Label::createWithTTF(eng::formatString("Req. %d", requiredLevel), kFont, 0.2f * size.height)) {
    required->setPosition(size.width / 2, size.height / 2);
    required->setRoom(eng::Size(0.8f * size.width, 0.5f * size.height));  // the frame's window
    addChild(required, 200);
  }
}

void ShopTableItem::setSkillInformation() {
  const UpgradeEntry& entry = upgradeEntry(tabIndex, itemIndex);
  upgradeName = entry.name;
  upgradeDescription = upgradeDescriptionAt(entry, upgradeLevel);
  if (entry.cap != kUpgradeNoCap) maxLevel = entry.cap;
  if (upgradeLevel == maxLevel && entry.finalText) upgradeDescription = entry.finalText;
}

void ShopTableItem::setPrice() { upgradePrice = upgradePriceAt(upgradeEntry(tabIndex, itemIndex), upgradeLevel, maxLevel); }

bool ShopTableItem::isLocked() const { return bestLevel < requiredLevel; }

void ShopTableItem::upgrade() {
  if (upgradeLevel < 2147483647) ++upgradeLevel;
  if (itemLevelLabel) itemLevelLabel->setString(eng::formatString("%d", upgradeLevel));
  setPrice();
  setSkillInformation();
  progressStore->setInteger(upgradeKey(tabIndex, itemIndex), upgradeLevel);
  progressStore->flush();
}

void ShopTableItem::selectItem() {
  setColor(kSelectedTint);
  selectedFlag = true;
}

void ShopTableItem::unSelectItem() {
  setColor(kUnselectedTint);
  selectedFlag = false;
}

}  // namespace game
