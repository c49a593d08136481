#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "common/GameRuntime.h"
#include "common/InProcessApp.h"
#include "engine/Scene.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/TempDirectory.h"
#include "game/hub/HeroChangeScreen.h"
#include "game/hub/ShopScene.h"
#include "game/hub/ShopTable.h"
#include "game/hub/ShopTableItem.h"
#include "game/hub/TileShop.h"
#include "game/hud/GameOverTable.h"
#include "game/menu/MainMenuScene.h"
#include "game/progression/AchievementTable.h"
#include "game/progression/CurseTable.h"
#include "game/run/GameScene.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/StoreKeys.h"
#include "game/shell/TouchGeometry.h"
#include "game/widgets/ButtonLong.h"

namespace fs = std::filesystem;
using game::StoreKey;

namespace {

// Plays the game on the headless engine and writes down every touch as a line of the app's script,
// so that the same journey can be replayed by the app itself and the two saves compared.
class Journey {
 public:
  explicit Journey(GameRuntime& rt) : rt_(rt) {}

  void wait(double seconds) {
    auto frames = static_cast<int>(seconds * 60 + 0.5);
    rt_.frames(frames);
    char line[48];
    std::snprintf(line, sizeof line, "wait %.6f\n", frames / 60.0);
    script_ += line;
  }
  void tap(const eng::Node* node) {
    ASSERT_NE(node, nullptr);
    eng::Vec2 at = game::worldCentre(node);
    char line[96];
    std::snprintf(line, sizeof line, "tap %.9g %.9g\n", at.x / rt_.screen().width, at.y / rt_.screen().height);
    script_ += line;
    // The app turns the fractions back into pixels: tap exactly where it will.
    float x = 0, y = 0;
    std::sscanf(line, "tap %f %f", &x, &y);
    rt_.tap(eng::Vec2(x * rt_.screen().width, y * rt_.screen().height));
  }
  template <class T>
  T* layer() const {
    eng::Scene* scene = rt_.director().getRunningScene();
    return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren().front()) : nullptr;
  }
  // The step clock hops the hero on until the run ends.
  void playRunToItsEnd() {
    for (int second = 0; second < 900; ++second) {
      auto* run = layer<game::GameScene>();
      ASSERT_NE(run, nullptr);
      if (run->gameOverTable) break;
      wait(1.0);
    }
    wait(1.0);
  }
  const std::string& script() const { return script_; }

 private:
  GameRuntime& rt_;
  std::string script_;
};

int32_t stored(GameRuntime& rt, StoreKey key) { return rt.store.getInteger(game::storeKey(key), 0); }

}  // namespace

// From a fresh save: the menu, the hub and its panels, a run to its end, back to the hub, an upgrade
// bought with the coins won, the Warrior picked and played; then the same touches replayed as a
// script by the app give the same save.
TEST(WholeGameJourney, FromAFreshSaveThroughEveryScreenAndTheAppReplaysItToTheSameSave) {
  GameRuntime rt;
  Journey journey(rt);
  game::AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  journey.wait(0.5);
  journey.tap(journey.layer<game::MainMenuScene>()->playButton);
  journey.wait(1.2);

  auto* hub = journey.layer<game::ShopScene>();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->coinBalance, 0);
  EXPECT_EQ(hub->bestLabel->getString(), "Best: 0");
  EXPECT_EQ(stored(rt, StoreKey::CurseDay), 23);
  EXPECT_GE(stored(rt, StoreKey::CurseID), 1);

  // Every panel opens and closes.
  journey.tap(hub->shopTile);
  journey.wait(0.6);
  journey.tap(hub->shopPanel->closeButton);
  journey.wait(0.6);
  journey.tap(hub->curseTile);
  journey.wait(0.6);
  journey.tap(hub->cursePanel->closeButton);
  journey.wait(0.6);
  journey.tap(hub->achievementsTile);
  journey.wait(0.6);
  journey.tap(hub->achievementsPanel->closeButton);
  journey.wait(0.6);
  journey.tap(hub->heroesTile);
  journey.wait(0.6);
  journey.tap(hub->heroPanel->selectButton);
  journey.wait(0.6);
  EXPECT_FALSE(hub->anyPanelOpen());

  // A Knight's run to its end, then "Shop".
  journey.tap(hub->crawlButton);
  journey.wait(1.5);
  journey.playRunToItsEnd();
  journey.tap(journey.layer<game::GameScene>()->gameOverTable->shopButton);
  journey.wait(1.5);
  const int32_t won = stored(rt, StoreKey::Money);
  EXPECT_GT(won, 0);
  EXPECT_EQ(stored(rt, StoreKey::PlayedWithKnight), 1);

  // The coins won buy the shop's first entry.
  hub = journey.layer<game::ShopScene>();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->coinBalance, won);
  journey.tap(hub->shopTile);
  journey.wait(0.6);
  game::ShopTableItem* entry = hub->shopPanel->selectedItem();
  ASSERT_NE(entry, nullptr);
  const int price = entry->upgradePrice;
  const std::string& key = game::upgradeKey(entry->tabIndex, entry->itemIndex);
  ASSERT_LE(price, won) << "the first entry should be affordable after one run";
  journey.tap(hub->shopPanel->upgradeButton);
  journey.wait(0.1);
  EXPECT_EQ(stored(rt, StoreKey::PurchasesDone), 1);
  EXPECT_EQ(rt.store.getInteger(key, 0), 1);
  EXPECT_EQ(stored(rt, StoreKey::Money), won - price);
  journey.tap(hub->shopPanel->closeButton);
  journey.wait(0.6);

  // The Warrior, picked and played.
  journey.tap(hub->heroesTile);
  journey.wait(0.6);
  journey.tap(hub->heroPanel->warriorFrame);
  journey.wait(0.1);
  journey.tap(hub->heroPanel->selectButton);
  journey.wait(0.6);
  EXPECT_EQ(stored(rt, StoreKey::SelectedHero), 3);
  journey.tap(hub->crawlButton);
  journey.wait(1.5);
  EXPECT_EQ(stored(rt, StoreKey::PlayedWithWarrior), 0) << "counted at the end of the run, not its start";
  journey.playRunToItsEnd();
  EXPECT_EQ(stored(rt, StoreKey::PlayedWithWarrior), 1);
  EXPECT_EQ(stored(rt, StoreKey::Highscore), stored(rt, StoreKey::LevelsCompleted));

  // The app, given the same touches as a script, the same seed and the same time, saves the same.
  TempDirectory dir;
  std::ofstream(dir.path() / "journey.txt") << journey.script() << "quit\n";
  // Kept where asked, so that a reorganisation can replay the journey before and after.
  if (const char* keep = std::getenv("TARNWOLD_JOURNEY_SCRIPT")) std::ofstream(keep) << journey.script() << "quit\n";
  InProcessResult result = runInProcess({"--headless", "--size", "540x960", "--seed", "1", "--time",
                                         "2026-12-23T10:00:00", "--data-dir", (dir.path() / "data").string(),
                                         "--script", (dir.path() / "journey.txt").string()},
                                        dir.path());
  ASSERT_EQ(result.code, 0) << result.err;
  auto appSave = eng::FileProgressStore::parse(readWholeFile(dir.path() / "data" / "progress")).values;
  std::map<std::string, int32_t> engineSave(rt.store.values().begin(), rt.store.values().end());
  EXPECT_EQ(appSave, engineSave);
}
