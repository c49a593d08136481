#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/TextureCache.h"
#include "engine/services/TempDirectory.h"
#include "game/hub/HeroChangeScreen.h"
#include "game/hub/HeroChangeScreenSkill.h"
#include "game/hub/HeroSkillTable.h"
#include "game/hub/ShopScene.h"
#include "game/hub/ShopTable.h"
#include "game/hub/ShopTableTab.h"
#include "game/hub/TileShop.h"
#include "game/hud/GameOverTable.h"
#include "game/menu/AboutTable.h"
#include "game/menu/ButtonAttached.h"
#include "game/menu/MainMenuScene.h"
#include "game/progression/AchievementTable.h"
#include "game/progression/CurseTable.h"
#include "game/run/GameScene.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/StoreKeys.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ButtonSmall.h"
#include "reliability/GameRig.h"

namespace fs = std::filesystem;
using game::StoreKey;
using game::storeKey;

namespace {

// Opens a hub panel by its tile; false when the tile or the panel is not there.
bool openPanel(reliability::GameRig& rig, const eng::Node* tile, const bool& open) {
  if (!rig.tapNode(tile)) return false;
  rig.advance(0.6);
  rig.draw();
  return open;
}

void closeBy(reliability::GameRig& rig, const eng::Node* closeButton) {
  rig.tapNode(closeButton);
  rig.advance(0.6);
}

// Where a missing picture leaves the player without a way on, the harness goes on by itself so that
// every screen is still built; `stuck` names the way that was missing.
template <class Scene>
void goTo(reliability::GameRig& rig, std::vector<std::string>& stuck, const std::string& way) {
  stuck.push_back(way);
  rig.director().replaceScene(Scene::createScene(), game::kSceneFadeSeconds, game::kSceneFlowColor);
  rig.settle();
}

// Every screen and panel of the game, drawn: menu and about panel, the hub and its five panels, a
// run with skills, the pause and game-over panels, and back through the hub to the menu.
void visitEveryScreen(reliability::GameRig& rig, std::vector<std::string>& stuck) {
  ASSERT_TRUE(rig.launch()) << rig.failure;
  rig.draw();
  game::MainMenuScene* menu = rig.menu();
  ASSERT_NE(menu, nullptr);
  if (rig.tapNode(menu->infoButton)) {
    rig.advance(0.6);
    rig.draw();
    if (menu->aboutPanel) closeBy(rig, menu->aboutPanel->closeButton);
  }
  if (!rig.menuToHub()) goTo<game::ShopScene>(rig, stuck, "menu to hub");
  game::ShopScene* hub = rig.hub();
  ASSERT_NE(hub, nullptr);
  rig.draw();
  if (openPanel(rig, hub->heroesTile, hub->heroPanelOpen)) {
    rig.tapNode(hub->heroPanel->mageFrame);
    if (rig.tapNode(hub->heroPanel->skillIcons[1])) {
      rig.advance(0.6);
      rig.draw();
      if (hub->skillInfoPanel) closeBy(rig, hub->skillInfoPanel->closeButton);
    }
    closeBy(rig, hub->heroPanel->selectButton);
    if (hub->heroPanelOpen) stuck.push_back("hero panel without Select");
  }
  if (!hub->anyPanelOpen() && openPanel(rig, hub->shopTile, hub->shopPanelOpen)) {
    for (game::ShopTableTab* tab : hub->shopPanel->tabButtons) {
      rig.tapNode(tab);
      rig.draw();
    }
    closeBy(rig, hub->shopPanel->closeButton);
    if (hub->shopPanelOpen) stuck.push_back("upgrade panel without a close button");
  }
  if (!hub->anyPanelOpen() && openPanel(rig, hub->achievementsTile, hub->achievementsPanelOpen)) {
    rig.tapNode(hub->achievementsPanel->collectButton);
    closeBy(rig, hub->achievementsPanel->closeButton);
    if (hub->achievementsPanelOpen) stuck.push_back("achievements panel without a close button");
  }
  if (!hub->anyPanelOpen() && openPanel(rig, hub->curseTile, hub->cursePanelOpen)) {
    rig.tapNode(hub->cursePanel->changeButton);
    rig.advance(0.2);
    rig.draw();
    closeBy(rig, hub->cursePanel->closeButton);
    if (hub->cursePanelOpen) stuck.push_back("curse panel without a close button");
  }
  if (hub->anyPanelOpen() || !rig.hubToRun()) goTo<game::GameScene>(rig, stuck, "hub to run");
  if (!rig.run()) return;  // the run itself cannot be built: nothing further to see
  rig.advance(2.5);  // the step clock hops the hero on by itself
  rig.draw();
  if (!rig.playRunToGameOver(6)) {
    // Without its game-over panel a touch on the finished run leads to the hub.
    rig.tap(eng::Vec2(270, 480));
    rig.settle();
    if (!rig.hub()) goTo<game::ShopScene>(rig, stuck, "run to hub (" + rig.failure + ")");
  } else {
    rig.draw();
    game::GameOverTable* over = rig.run()->gameOverTable;
    rig.tapNode(over->doubleCoinsButton);
    rig.tapNode(over->doubleGemsButton);
    if (!rig.gameOverToHub()) goTo<game::ShopScene>(rig, stuck, "game over to hub");
  }
  if (!rig.hub()) return;
  rig.draw();
  if (!rig.tapNode(rig.hub()->homeButton) || !rig.settle() || !rig.menu()) {
    goTo<game::MainMenuScene>(rig, stuck, "hub to menu");
  }
  rig.draw();
}

std::vector<std::string> assetNames(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), root).string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Each asset file in turn is taken away (a copy of the asset folder with that one file missing):
// every screen still builds and runs, drawn with the real renderer and played to the real audio
// player, without a crash, and the log names the missing file once if the game asked for it.
TEST(MissingAssetHarness, AnyOneFileMissingLeavesEveryScreenWorking) {
  TempDirectory dir;
  const fs::path assets = dir.path() / "assets";
  fs::copy(TARNWOLD_ASSET_DIR, assets, fs::copy_options::recursive);
  const std::vector<std::string> names = assetNames(assets);
  ASSERT_GT(names.size(), 200u);

  const auto start = std::chrono::steady_clock::now();
  int asked = 0;
  std::map<std::string, std::vector<std::string>> stuckBy;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const fs::path file = assets / name, hidden = dir.path() / "hidden";
    fs::rename(file, hidden);
    {
      reliability::RigOptions options;
      options.assetDir = assets.string();
      options.realDrawing = true;
      options.realAudio = true;
      options.seed = 5;
      options.storeValues[storeKey(StoreKey::Money)] = 3000;
      options.storeValues[storeKey(StoreKey::BatsKilled)] = 60;
      reliability::GameRig rig(options);
      std::vector<std::string> stuck;
      visitEveryScreen(rig, stuck);
      if (!stuck.empty()) stuckBy[name] = stuck;
      const eng::TextureCache& cache = rig.director().getTextureCache();
      const bool wasAsked = cache.namesAsked().count(name) > 0 || rig.soundsAsked().count(name) > 0;
      if (wasAsked) {
        ++asked;
        EXPECT_EQ(rig.log.count("Missing"), 1u) << "the log names the one missing file once";
        EXPECT_EQ(rig.log.count("\"" + name + "\""), 1u);
      } else {
        EXPECT_EQ(rig.log.count("Missing"), 0u);
      }
    }
    fs::rename(hidden, file);
    if (HasFatalFailure()) return;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("missing assets: %zu files taken away one at a time, %d of them asked for by the visit and logged "
              "once, %.0f s\n",
              names.size(), asked, seconds);
  // Files the game cannot do without: the buttons of Play and Crawl, the pause and home buttons
  // (a run then ends only when the hero dies), the picture of the hero picked (another can be
  // picked) and the island.
  const std::set<std::string> kIndispensable = {"Button.png", "ButtonSmall.png", "Mage.png", "Tile.png"};
  for (const auto& [name, ways] : stuckBy) {
    std::printf("  without %s the player cannot go on:", name.c_str());
    for (const std::string& way : ways) std::printf(" [%s]", way.c_str());
    std::printf("\n");
    EXPECT_TRUE(kIndispensable.count(name)) << "without " << name << " the player is stuck";
  }
}
