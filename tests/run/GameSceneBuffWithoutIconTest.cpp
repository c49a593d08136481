#include <gtest/gtest.h>

#include <filesystem>

#include "common/GameRuntime.h"
#include "engine/Scene.h"
#include "engine/services/TempDirectory.h"
#include "game/combatants/Hero.h"
#include "game/hud/SkillButton.h"
#include "game/run/GameScene.h"
#include "game/shell/StoreKeys.h"

namespace fs = std::filesystem;

// Without the buff's icon the timed skill still lasts its five hundred ticks and then ends, as it
// does with the icon.
TEST(GameSceneBuffWithoutIcon, TimedSkillStillEndsOnTime) {
  struct Case {
    int heroType, skill;
    const char* icon;
  };
  for (const Case& c : {Case{1, 2, "Skill12.png"}, Case{3, 3, "Skill33.png"}}) {
    SCOPED_TRACE(c.icon);
    TempDirectory dir;
    const fs::path assets = dir.path() / "assets";
    fs::copy(TARNWOLD_ASSET_DIR, assets, fs::copy_options::recursive);
    fs::remove(assets / c.icon);

    eng::HeadlessRuntime::Options options = gameRuntimeOptions();
    options.assetRoot = assets.string();
    options.storeValues.emplace(game::storeKey(game::StoreKey::SelectedHero), c.heroType);
    GameRuntime rt(options);
    eng::Scene* root = game::GameScene::createScene();
    ASSERT_NE(root, nullptr);
    rt.director().runWithScene(root);
    auto* scene = dynamic_cast<game::GameScene*>(root->getChildren().at(0));
    ASSERT_NE(scene, nullptr);
    // The skill button shows the same picture; without it its frame still takes the touch.
    ASSERT_NE(scene->skillButton(c.skill), nullptr);

    const double builtAt = rt.director().getTotalTime();
    auto ticksSoFar = [&] { return static_cast<long>((rt.director().getTotalTime() - builtAt) / 0.02 + 1e-6); };
    auto ticks = [&](long count) {
      const long target = ticksSoFar() + count;
      while (ticksSoFar() < target) rt.frames(1);
    };

    rt.tapNode(scene->skillButton(c.skill));
    scene->hero->canMove = false;  // stays on its island for the whole test
    bool& active = c.heroType == 1 ? scene->hero->vitalyzeActive : scene->hero->animalSpiritActive;
    EXPECT_TRUE(active);
    EXPECT_EQ(scene->buff, nullptr);
    EXPECT_EQ(scene->runFrame->getChildByName("BUFF"), nullptr);

    ticks(499);
    EXPECT_TRUE(active);
    EXPECT_FALSE(scene->skillButton(c.skill)->cooldownRunning);
    ticks(1);
    EXPECT_FALSE(active);
    EXPECT_TRUE(scene->skillButton(c.skill)->cooldownRunning);
    if (c.heroType == 1) {
      EXPECT_NEAR(scene->hero->damageReduction, 0.25f, 1e-6);
    }
  }
}
