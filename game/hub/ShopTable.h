#pragma once

#include <array>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/shell/StoreKeys.h"

namespace game {

class ButtonLong;
class ShopTableItem;
class ShopTableTab;

// The upgrade shop panel: five tabs down its right edge, a grid of ten entries for the current tab,
// and the selected entry's name, description, level, price and "Upgrade" button. It listens to no
// touches: the hub routes them to touch() (or tests the members itself) and pays for purchases.
class ShopTable : public eng::Sprite {
 public:
  // Rises from below the hub's screen; not yet added to the hub.
  static ShopTable* create(eng::Node* layer, int coins);
  void createVisualElements();
  void keepWithinWidth(float hubWidth);
  // Replaces the entries with those of tab 0..4 and shows its first entry.
  void recreateSkills(int tab);
  // Slides down out of the screen and removes itself.
  void removeTable();

  // What a touch on the open panel did.
  enum class TouchResult {
    Nothing,
    Closed,          // the close button: the panel is on its way out
    UpgradePressed,  // the "Upgrade" button while pressable: the hub may buy selectedItem()
    TabChanged,
    EntrySelected,
  };
  // One touch (world coordinates) with the hub's current balances. Plays the click of every
  // control it handles; "Upgrade" is left to the hub, which clicks only when it buys.
  TouchResult touch(eng::Vec2 worldLocation, int coins, int gems);

  // The selected entry (the one "SKILL" child whose flag is set), or null.
  ShopTableItem* selectedItem() const;
  // The selected entry's texts and the "Upgrade" button after a purchase, or whenever the balance
  // of the entry's currency changes: pressable exactly below the cap with the price covered.
  void showItemState(ShopTableItem* item, int balance);
  // Selects an entry, unselecting the others, and shows it against the balance of its currency.
  void selectEntry(ShopTableItem* item, int balance);
  // The balance of the tab's currency among the two copies.
  int balanceCopyFor(int tab) const;

  static constexpr int kGemTab = 4;

  eng::Node* parentLayer = nullptr;
  int bestLevel = 0;
  int coinBalanceCopy = 0;
  int gemBalanceCopy = 0;
  eng::Label* nameLabel = nullptr;
  eng::Label* descriptionLabel = nullptr;
  eng::Label* priceLabel = nullptr;
  eng::Label* levelLabel = nullptr;
  eng::Sprite* priceIcon = nullptr;
  std::array<ShopTableTab*, kUpgradeTabs> tabButtons{};
  eng::Sprite* closeButton = nullptr;
  ButtonLong* upgradeButton = nullptr;

  ShopTable() = default;

 private:
  void createItems(int tab);
  void showPriceIcon(int tab);

  bool closing_ = false;
};

}  // namespace game
