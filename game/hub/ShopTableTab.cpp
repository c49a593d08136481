/*
 * Builds one tab button for the shop panel: a tinted background sized against the panel, with the
 * icon of its tab number on top. create() sets tabIndex before createImage(), which picks the icon
 * by it. Selection is a tint and nothing else, so selecting one tab leaves the others as they are.
 */
#include "game/hub/ShopTableTab.h"

#include <array>
#include <new>

#include "game/hub/ShopTable.h"
#include "game/shell/StoreKeys.h"

namespace game {

namespace {

constexpr float kHeightOfTable = 0.18f;

struct TabIcon {
  const char* image;
  float heightOfTab;
};
constexpr std::array<TabIcon, kUpgradeTabs> kTabIcons{{
    {"Chest1.png", 0.44f},
    {"Knight.png", 0.6f},
    {"Mage.png", 0.6f},
    {"Warrior.png", 0.6f},
    {"Gem.png", 0.4f},
}};

}  // namespace

ShopTableTab* ShopTableTab::create(ShopTable* table, eng::Vec2 position, int tab) {
  auto* button = new (std::nothrow) ShopTableTab();
  if (!button) return nullptr;
  if (!eng::autoreleaseIfInitialised(button, table && button->initWithFile("Tab.png"))) return nullptr;
  button->tabIndex = tab;
  button->setPosition(position);
  button->setScale(kHeightOfTable * table->getContentSize().height / button->getContentSize().height);
  // Held by the middle of its left edge, so the tab extends to the right of position.
  button->setAnchorPoint(eng::Vec2(0, 0.5f));
  button->unSelectTab();
  button->createImage();
  return button;
}

void ShopTableTab::createImage() {
  if (tabIndex < 0 || tabIndex >= kUpgradeTabs) return;
  const TabIcon& icon = kTabIcons[static_cast<size_t>(tabIndex)];
  eng::Sprite* image = eng::Sprite::create(icon.image);
  if (!image) return;
  eng::Size size = getContentSize();
  image->setPosition(size.width / 2, size.height / 2);
  // Measured in the tab's unscaled size: 0.44 gives 44 % of its height, whatever the image's own
  // size.
  image->setScale(size.height / image->getContentSize().height * icon.heightOfTab);
  addChild(image, 100);
}

void ShopTableTab::selectTab() { setColor(kSelectedTint); }

void ShopTableTab::unSelectTab() { setColor(kUnselectedTint); }

}  // namespace game
