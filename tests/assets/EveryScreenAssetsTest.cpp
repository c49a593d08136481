/*
 * Plays through the menu, the hub's panels and one full run for each of three heroes, then checks
 * that whatever was asked for on the way exists. The tour itself checks little: its work is to
 * make the texture cache and the audio log fill up inside one GameRuntime. The test reads both
 * afterwards, so the tour has to come first and the runtime must outlive it. Time moves only
 * through rt.advance, which is why each tap or key is followed by a wait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "common/GameRuntime.h"
#include "engine/Scene.h"
#include "game/hub/HeroChangeScreen.h"
#include "game/hub/HeroChangeScreenSkill.h"
#include "game/hub/TileShop.h"
#include "game/menu/ButtonAttached.h"
#include "game/hub/ShopScene.h"
#include "game/hub/ShopTable.h"
#include "game/hub/ShopTableTab.h"
#include "game/menu/MainMenuScene.h"
#include "game/run/GameScene.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/StoreKeys.h"

namespace {

// Gives the running scene's first child as a T, or null when there is no scene, it is empty or the
// child is of another type. Ask again after a scene change, since an earlier pointer belongs to
// the previous scene.
template <class T>
T* runningLayer() {
  eng::Scene* scene = eng::Director::current()->getRunningScene();
  if (!scene || scene->getChildren().empty()) return nullptr;
  return dynamic_cast<T*>(scene->getChildren().front());
}

// Every screen and panel of the game, with each hero's run played to its end.
void visitEveryScreen(GameRuntime& rt) {
  game::AppDelegate app;
  ASSERT_TRUE(app.applicationDidFinishLaunching());
  rt.advance(0.5);
  auto* menu = runningLayer<game::MainMenuScene>();
  ASSERT_NE(menu, nullptr);
  rt.tapNode(menu->infoButton);
  rt.advance(1.0);
  rt.key(eng::KeyCode::Escape);
  rt.advance(1.0);
  rt.key(eng::KeyCode::Return);
  rt.advance(1.5);

  auto* hub = runningLayer<game::ShopScene>();
  ASSERT_NE(hub, nullptr);
  rt.tapNode(hub->shopTile);
  rt.advance(0.6);
  if (hub->shopPanel)
    for (game::ShopTableTab* tab : hub->shopPanel->tabButtons) {
      rt.tapNode(tab);
      rt.advance(0.1);
    }
  rt.key(eng::KeyCode::Escape);
  rt.advance(0.6);
  for (game::TileShop* tile : {hub->achievementsTile, hub->curseTile}) {
    rt.tapNode(tile);
    rt.advance(0.6);
    rt.key(eng::KeyCode::Escape);
    rt.advance(0.6);
  }
  rt.tapNode(hub->heroesTile);
  rt.advance(0.6);
  if (hub->heroPanel) {
    rt.tapNode(hub->heroPanel->skillIcons[0]);
    rt.advance(0.6);
    rt.key(eng::KeyCode::Escape);
    rt.advance(0.6);
  }
  rt.key(eng::KeyCode::Escape);
  rt.advance(0.6);

  for (int hero = 1; hero <= 3; ++hero) {
    // The choice is stored before the scene is created, so the new run can find it. 1 is the
    // Knight and 3 the Warrior.
    rt.store.setInteger(game::storeKey(game::StoreKey::SelectedHero), hero);
    game::changeScene<game::GameScene>();
    rt.advance(1.2);
    // Skills now and then while the step clock hops the hero on, until the run ends.
    for (int second = 0; second < 600 && !runningLayer<game::GameScene>()->gameOverTable; ++second) {
      // Goes round Digit1, Digit2 and Digit3: second 4 gives 4 % 3 = 1, so Digit2. This relies on
      // the three key codes being consecutive.
      rt.key(static_cast<eng::KeyCode>(static_cast<int>(eng::KeyCode::Digit1) + second % 3));
      rt.advance(1.0);
    }
    rt.advance(1.0);
  }
}

}  // namespace

// Whatever the screens ask for (images, the font, sounds, the music) exists in the asset folder.
TEST(EveryScreenAssets, NothingAnyScreenAsksForIsMissing) {
  GameRuntime rt;
  visitEveryScreen(rt);
  eng::TextureCache& cache = rt.director().getTextureCache();
  // The message is evaluated only on failure, when the set has a first element to dereference.
  EXPECT_TRUE(cache.namesMissing().empty()) << "missing: " << *cache.namesMissing().begin();
  // A floor on the names asked for, so that a tour which barely loaded anything cannot pass as
  // having nothing missing.
  EXPECT_GT(cache.namesAsked().size(), 100u);
  EXPECT_TRUE(cache.namesAsked().count("fonts/pixel.ttf"));

  std::set<std::string> sounds;
  for (const std::string& event : rt.audio.events()) {
    for (const char* prefix : {"sound ", "music "}) {
      // rfind with position 0 can match only at the start, so this skips events without the
      // prefix. "sound Click.wav" then leaves "Click.wav", and anything after a further space is
      // cut off.
      if (event.rfind(prefix, 0) != 0) continue;
      std::string name = event.substr(std::string(prefix).size());
      if (auto space = name.find(' '); space != std::string::npos) name.resize(space);
      sounds.insert(name);
    }
  }
  for (const std::string& name : sounds)
    EXPECT_TRUE(std::filesystem::exists(std::string(TARNWOLD_ASSET_DIR) + "/" + name)) << name;
  // One game over for each hero, matched on the whole event text; a run cut short by the
  // 600-second limit would leave the count below three.
  EXPECT_EQ(std::count(rt.audio.events().begin(), rt.audio.events().end(), "sound GameOver.wav"), 3) << "three runs to their end";
  EXPECT_GT(cache.namesAsked().count("Boss1.png") + cache.namesAsked().count("Tiger1.png"), 0u);
  for (const char* expected : {"Music.mp3", "Click.wav", "GameOver.wav", "BridegeSoundEffect.wav", "Attack.wav"})
    EXPECT_TRUE(sounds.count(expected)) << expected << " was never played";
}
