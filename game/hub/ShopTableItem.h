#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/Services.h"
#include "engine/Sprite.h"

namespace game {

class ShopTable;

// One entry of the upgrade shop's grid: an upgrade's icon and owned level, or, while the player has
// not come far enough, its required level. It shows, prices and stores its upgrade; the hub pays.
class ShopTableItem : public eng::Sprite {
 public:
  // Placed at position in the table's space; not yet added to it. tab 0..4, entry 1..10.
  static ShopTableItem* create(ShopTable* table, eng::Vec2 position, int tab, int entry, int bestLevel,
                               eng::ProgressStore& store);
  void createVisualElements();

  // From tabIndex, itemIndex and upgradeLevel: upgradeName, upgradeDescription and, when capped, maxLevel.
  void setSkillInformation();
  // From tabIndex, itemIndex, upgradeLevel and maxLevel: upgradePrice.
  void setPrice();
  bool isLocked() const;
  // One level more: label, price, texts, then the stored level (flushed). Takes no payment.
  void upgrade();
  bool isAtCap() const { return upgradeLevel == maxLevel; }

  void selectItem();
  void unSelectItem();

  // Unlocked entries carry this node name; the panel finds its entries by it.
  static constexpr const char* kNodeName = "SKILL";
  static constexpr eng::Color3B kSelectedTint{255, 255, 0};
  static constexpr eng::Color3B kUnselectedTint{166, 166, 166};

  int tabIndex = 0;
  int itemIndex = 1;
  int upgradeLevel = 0;
  int maxLevel = -1;
  int requiredLevel = 0;
  int bestLevel = 0;
  int upgradePrice = 0;
  std::string upgradeName;
  std::string upgradeDescription;
  ShopTable* parentTable = nullptr;
  bool selectedFlag = false;
  eng::Label* itemLevelLabel = nullptr;
  eng::ProgressStore* progressStore = nullptr;

  ShopTableItem() = default;
};

}  // namespace game
