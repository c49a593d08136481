/*
 * Drives the game's own scenes to a chosen moment through the stage's director, leaving the next
 * drawn frame as the one to measure. Hub panels are reached by a simulated tap on a tile, pause
 * and game over by building the busy run first and then acting on it. Frames are stepped between
 * actions, and success is read from the scene's own state afterwards.
 */
#include "bench/ScreenFrames.h"

#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "game/combatants/Hero.h"
#include "game/hub/ShopScene.h"
#include "game/hub/TileShop.h"
#include "game/widgets/ButtonSmall.h"
#include "game/progression/AchievementTable.h"
#include "game/run/GameScene.h"

namespace bench {

namespace {

eng::Vec2 centreOf(const eng::Node* node) {
  eng::Size s = node->getContentSize();
  return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

// Both touch events land on the same point with no frame stepped between them, so the node cannot
// move away mid-tap.
void tap(eng::Director& director, const eng::Node* node) {
  eng::Vec2 p = centreOf(node);
  director.touchBegan(0, p);
  director.touchEnded(0, p);
}

// The hub with one of its tiles tapped and the panel's opening played out.
game::ShopScene* hubWithPanel(BenchStage& stage, game::TileShop* game::ShopScene::*tile) {
  eng::Director& director = stage.director();
  eng::Scene* root = game::ShopScene::createScene();
  if (!root) return nullptr;
  director.runWithScene(root);
  stage.frames(2);
  // The hub is looked up as the root's first child; the cast gives null if another kind of node
  // sits there.
  auto* hub = dynamic_cast<game::ShopScene*>(root->getChildren().front());
  if (!hub || !(hub->*tile)) return nullptr;
  tap(director, hub->*tile);
  stage.frames(60);
  return hub;
}

}  // namespace

bool stageScreen(BenchStage& stage, BenchScreen screen) {
  eng::Director& director = stage.director();
  switch (screen) {
    case BenchScreen::BusyRun: {
      BusyRun busy(stage);
      if (!busy.build()) return false;
      stage.frames(3);  // the kill, the row built, the fire ball burning, the texts in the air
      return true;
    }
    case BenchScreen::Shop: {
      game::ShopScene* hub = hubWithPanel(stage, &game::ShopScene::shopTile);
      return hub && hub->shopPanelOpen;
    }
    case BenchScreen::Curse: {
      game::ShopScene* hub = hubWithPanel(stage, &game::ShopScene::curseTile);
      return hub && hub->cursePanelOpen;
    }
    case BenchScreen::Achievements: {
      game::ShopScene* hub = hubWithPanel(stage, &game::ShopScene::achievementsTile);
      if (!hub || !hub->achievementsPanelOpen || !hub->achievementsPanel || !hub->achievementsPanel->achievementList)
        return false;
      // A finger dragging the list up: rows slide past the clip, half shown at both ends.
      eng::Vec2 p = centreOf(hub->achievementsPanel->achievementList);
      // Each of the six moves is measured from the starting point, so the finger ends 6 * 13 = 78
      // units up. No touchEnded follows: the measured frame is taken with the finger still down.
      director.touchBegan(1, p);
      for (int i = 1; i <= 6; ++i) {
        director.touchMoved(1, eng::Vec2(p.x, p.y + 13.0f * float(i)));
        stage.frames(1);
      }
      return true;
    }
    case BenchScreen::Pause:
    case BenchScreen::GameOver: {
      BusyRun busy(stage);
      if (!busy.build()) return false;
      stage.frames(3);
      game::GameScene* run = busy.scene();
      if (screen == BenchScreen::Pause) {
        if (!run->pauseButton) return false;
        tap(director, run->pauseButton);
        stage.frames(60);
        return run->pauseTable != nullptr;
      }
      run->hero->giveUp();
      stage.frames(240);
      return run->gameOver;
    }
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return false;
}

}  // namespace bench
