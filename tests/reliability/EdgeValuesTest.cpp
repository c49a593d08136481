/*
 * Plays the game from saves filled with extreme or out-of-range numbers and checks what is stored
 * afterwards. edgeCases builds the named saves, and the test starts a new GameRig on each one, so
 * no state passes between cases. The rig goes from launch to the hub, workHubPanels opens and
 * closes the panels there, and two runs follow, each returning to the hub. Each stage starts on
 * the screen where the previous one ended, so the order matters. The save's starting values then
 * serve as the baseline for the final comparison.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "game/hub/HeroChangeScreen.h"
#include "game/hub/ShopScene.h"
#include "game/hub/ShopTable.h"
#include "game/hub/ShopTableTab.h"
#include "game/hub/TileShop.h"
#include "game/hud/GameOverTable.h"
#include "game/menu/MainMenuScene.h"
#include "game/progression/AchievementTable.h"
#include "game/progression/CurseTable.h"
#include "game/run/GameScene.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/ButtonLong.h"
#include "reliability/GameRig.h"

using game::StoreKey;
using game::storeKey;

namespace {

constexpr int kTop = INT_MAX;
constexpr int kBottom = INT_MIN;
constexpr int kToday = 23;  // the rig's clock: 2026-12-23

// Seeded together at one end of the range. After play, the ones that started at kTop must still be
// exactly kTop.
const std::vector<StoreKey> kCounters = {
    StoreKey::BatsKilled,     StoreKey::SkeletonsKilled,  StoreKey::EyesKilled,         StoreKey::SpidersKilled,
    StoreKey::WarriorsKilled, StoreKey::TigersKilled,     StoreKey::PiratesKilled,      StoreKey::NinjasKilled,
    StoreKey::CaptainsKilled, StoreKey::BossKilled,       StoreKey::MoneysCollected,    StoreKey::ChestsOpened,
    StoreKey::GemsCollected,  StoreKey::PotionsDrinked,   StoreKey::PlayedWithKnight,   StoreKey::PlayedWithMage,
    StoreKey::PlayedWithWarrior, StoreKey::SteppedOnTilesCount, StoreKey::PurchasesDone, StoreKey::SkillsUsed,
};

using Values = eng::MemoryProgressStore::Values;

// Writes 50 keys: tabs count from 0, as in the shop's tab buttons, but items count from 1.
void setAllUpgrades(Values& values, int level) {
  for (int tab = 0; tab < 5; ++tab)
    for (int item = 1; item <= 10; ++item) values[game::upgradeKey(tab, item)] = level;
}

// The name labels failures through SCOPED_TRACE. The values are both the initial store and the
// baseline read after play.
struct EdgeCase {
  const char* name;
  Values values;
};

std::vector<EdgeCase> edgeCases() {
  std::vector<EdgeCase> cases;
  {
    EdgeCase top{"balances, counters and records at the top", {}};
    // Just short of the limit rather than on it: a gain of 4 coins, or of 2 gems on the next line,
    // already passes INT_MAX.
    top.values[storeKey(StoreKey::Money)] = kTop - 3;
    top.values[storeKey(StoreKey::Gem)] = kTop - 1;
    top.values[storeKey(StoreKey::Highscore)] = kTop;
    top.values[storeKey(StoreKey::LevelsCompleted)] = kTop;
    for (StoreKey key : kCounters) top.values[storeKey(key)] = kTop;
    cases.push_back(top);
  }
  {
    EdgeCase bottom{"balances, counters, records and upgrades at the bottom", {}};
    bottom.values[storeKey(StoreKey::Money)] = kBottom;
    // One above INT_MIN, the lowest int that can still be negated without overflow.
    bottom.values[storeKey(StoreKey::Gem)] = kBottom + 1;
    bottom.values[storeKey(StoreKey::Highscore)] = kBottom;
    bottom.values[storeKey(StoreKey::LevelsCompleted)] = kBottom;
    for (StoreKey key : kCounters) bottom.values[storeKey(key)] = kBottom;
    for (int i = 0; i < 20; ++i) bottom.values[game::achievementRewardKey(i)] = kBottom;
    setAllUpgrades(bottom.values, kBottom);
    cases.push_back(bottom);
  }
  {
    EdgeCase upgrades{"every upgrade at the top, rich", {}};
    setAllUpgrades(upgrades.values, kTop);
    upgrades.values[storeKey(StoreKey::Money)] = kTop;
    upgrades.values[storeKey(StoreKey::Gem)] = kTop;
    upgrades.values[storeKey(StoreKey::LevelsCompleted)] = 1000;
    cases.push_back(upgrades);
  }
  {
    EdgeCase upgrades{"every upgrade just above its cap", {}};
    setAllUpgrades(upgrades.values, 101);
    upgrades.values[storeKey(StoreKey::Money)] = 1000000;
    upgrades.values[storeKey(StoreKey::LevelsCompleted)] = 1000;
    cases.push_back(upgrades);
  }
  // The test accepts heroes 1 to 3 after launch, so 0 and 4 are the nearest values outside on each
  // side.
  for (int hero : {kTop, kBottom, 0, 4, -1}) {
    EdgeCase selectors{"hero and curse out of range", {}};
    selectors.values[storeKey(StoreKey::SelectedHero)] = hero;
    selectors.values[storeKey(StoreKey::CurseDay)] = kToday;  // kept, not re-rolled
    // The curse takes the same odd value as the hero, except that hero 4 is paired with curse 31.
    selectors.values[storeKey(StoreKey::CurseID)] = hero == 4 ? 31 : hero;
    cases.push_back(selectors);
  }
  {
    EdgeCase rewards{"collected rewards beyond the levels reached", {}};
    for (int i = 0; i < 20; ++i) rewards.values[game::achievementRewardKey(i)] = kTop;
    rewards.values[storeKey(StoreKey::BatsKilled)] = 500;
    cases.push_back(rewards);
  }
  return cases;
}

// Opens a hub panel by its tile, works it a little and closes it.
void workHubPanels(reliability::GameRig& rig) {
  // A failed ASSERT here returns from this helper only, so the caller has to check HasFatalFailure
  // before going on.
  game::ShopScene* hub = rig.hub();
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(rig.tapNode(hub->achievementsTile));
  rig.advance(0.6);
  ASSERT_TRUE(hub->achievementsPanelOpen);
  // Only the taps that open a panel are asserted. Whether there is anything to collect, or to buy
  // below, depends on the save, so those results are ignored.
  rig.tapNode(hub->achievementsPanel->collectButton);
  rig.tapNode(hub->achievementsPanel->closeButton);
  rig.advance(0.6);

  ASSERT_TRUE(rig.tapNode(hub->shopTile));
  rig.advance(0.6);
  ASSERT_TRUE(hub->shopPanelOpen);
  // Two upgrade taps on each of five tabs, so at most ten purchases lower the balance before the
  // first run.
  for (int tab = 0; tab < 5; ++tab) {
    rig.tapNode(hub->shopPanel->tabButtons[static_cast<size_t>(tab)]);
    rig.tapNode(hub->shopPanel->upgradeButton);
    rig.tapNode(hub->shopPanel->upgradeButton);
  }
  rig.tapNode(hub->shopPanel->closeButton);
  rig.advance(0.6);

  ASSERT_TRUE(rig.tapNode(hub->curseTile));
  rig.advance(0.6);
  ASSERT_TRUE(hub->cursePanelOpen);
  rig.draw();
  rig.tapNode(hub->cursePanel->closeButton);
  rig.advance(0.6);

  ASSERT_TRUE(rig.tapNode(hub->heroesTile));
  rig.advance(0.6);
  ASSERT_TRUE(hub->heroPanelOpen);
  // No close tap follows: choosing a hero must close this panel by itself, or the check below
  // fails.
  rig.tapNode(hub->heroPanel->selectButton);
  rig.advance(0.6);
  ASSERT_FALSE(hub->anyPanelOpen());
}

}  // namespace

// Whatever the save holds, at either end of the 32-bit range or outside the values the game
// writes, the whole game plays: menu, every hub panel, a run with its game-over doubling, and back.
// Sums into stored values stop at the top; nothing wraps.
TEST(EdgeValuesHarness, SavesAtTheEdgesGiveAWorkingGame) {
  int played = 0;
  for (const EdgeCase& edge : edgeCases()) {
    SCOPED_TRACE(edge.name);
    reliability::RigOptions options;
    options.storeValues = edge.values;
    reliability::GameRig rig(options);
    ASSERT_TRUE(rig.launch()) << rig.failure;
    // Read straight after launch, so an out-of-range hero must already have been replaced in the
    // store by then.
    const int hero = rig.stored(storeKey(StoreKey::SelectedHero));
    EXPECT_TRUE(hero >= 1 && hero <= 3) << hero;
    ASSERT_TRUE(rig.menuToHub()) << rig.failure;
    workHubPanels(rig);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(rig.hubToRun()) << rig.failure;
    ASSERT_NE(rig.run()->hero, nullptr);
    // A run that gathered something, so that every end-of-run sum has something to add.
    rig.run()->runCoins += 1000;
    // With gems at kTop - 1 and none spent, adding 3 would wrap to -2147483647.
    rig.run()->runGems += 3;
    ASSERT_TRUE(rig.playRunToGameOver(8)) << rig.failure;
    game::GameOverTable* over = rig.run()->gameOverTable;
    rig.tapNode(over->doubleCoinsButton);
    rig.tapNode(over->doubleGemsButton);
    ASSERT_TRUE(rig.gameOverToHub()) << rig.failure;
    // The second run starts from what the first one stored, so values already at the limit are
    // added to again.
    ASSERT_TRUE(rig.hubToRun()) << rig.failure;
    ASSERT_TRUE(rig.playRunToGameOver(3)) << rig.failure;
    ASSERT_TRUE(rig.gameOverToHub()) << rig.failure;

    for (const auto& [key, before] : edge.values) {
      const int after = rig.stored(key);
      // Nothing the game adds to may come out lower than it was: a wrapped sum would.
      if (key == storeKey(StoreKey::Money) || key == storeKey(StoreKey::Gem)) {
        // Purchases may spend it all, never more.
        if (before >= 0) {
          // Spending makes a comparison with the old balance useless, but a wrapped sum would be
          // negative. Balances that began below zero are not checked.
          EXPECT_GE(after, 0) << key;
        }
        continue;
      }
      if (key == storeKey(StoreKey::SelectedHero) || key == storeKey(StoreKey::CurseID) ||
          key == storeKey(StoreKey::CurseDay)) {
        // These may be corrected downwards, as when hero INT_MAX becomes one of 1 to 3, so the
        // check below does not apply to them.
        continue;
      }
      // Upgrade levels are compared here too: a stored 101 must not come back as a smaller, capped
      // level.
      EXPECT_GE(after, before) << key;
    }
    if (edge.values.count(storeKey(StoreKey::Money)) && edge.values.at(storeKey(StoreKey::Money)) >= kTop - 3) {
      // Leaves 2,000,000 coins for purchases, so the balance must end at 2145483644 or more.
      EXPECT_GE(rig.stored(storeKey(StoreKey::Money)), kTop - 3 - 2000000);
    }
    for (StoreKey key : kCounters) {
      if (edge.values.count(storeKey(key)) && edge.values.at(storeKey(key)) == kTop) {
        EXPECT_EQ(rig.stored(storeKey(key)), kTop) << storeKey(key);
      }
    }
    // A failed ASSERT leaves the test before this point, so the line printed at the end reports
    // all 10 saves.
    ++played;
  }
  std::printf("edge values: %d saves at the edges played through menu, hub panels, two runs and back\n", played);
}
