#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "run/RunFixture.h"

namespace {

// A run on a screen of the given size.
struct SizedRun {
  static eng::HeadlessRuntime::Options options(eng::Size screen, int heroType) {
    eng::HeadlessRuntime::Options o = RunFixture::options({}, heroType, true, 3);
    o.screen = screen;
    return o;
  }
  SizedRun(eng::Size screen, int heroType = 1) : rt(options(screen, heroType)) {
    eng::Scene* root = game::GameScene::createScene();
    rt.director().runWithScene(root);
    scene = dynamic_cast<game::GameScene*>(root->getChildren()[0]);
  }
  GameRuntime rt;
  game::GameScene* scene = nullptr;
};

// Where a node's picture lies on the screen (rotation and the scale of every parent included).
eng::Rect screenBox(const eng::Node* node) {
  eng::Size s = node->getContentSize();
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (eng::Vec2 corner : {eng::Vec2(0, 0), eng::Vec2(s.width, 0), eng::Vec2(0, s.height), eng::Vec2(s.width, s.height)}) {
    eng::Vec2 p = node->convertToWorldSpace(corner);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return eng::Rect(minX, minY, maxX - minX, maxY - minY);
}

eng::Vec2 screenAnchor(const eng::Node* node) {
  eng::Size s = node->getContentSize();
  eng::Vec2 a = node->getAnchorPoint();
  return node->convertToWorldSpace(eng::Vec2(a.x * s.width, a.y * s.height));
}

struct Piece {
  std::string name;
  const eng::Node* node;
};

// Everything the player must see in a fight with a monster on each island ahead (a boss ahead).
std::vector<Piece> visiblePieces(game::GameScene& scene) {
  std::vector<Piece> pieces = {
      {"health bar", scene.healthBar},   {"mana bar", scene.manaBar},       {"time bar", scene.timeBar},
      {"coin counter", scene.moneyLabel}, {"level label", scene.levelLabel}, {"pause button", scene.pauseButton},
      {"skill 1", scene.skillButtons[0]}, {"skill 2", scene.skillButtons[1]}, {"skill 3", scene.skillButtons[2]},
      {"buff", scene.buff},               {"hero", scene.hero},               {"current island", scene.currentIsland},
      {"left island", scene.leftIsland},  {"right island", scene.rightIsland}, {"forward island", scene.forwardIsland},
      {"left bridge", scene.leftBridge},  {"right bridge", scene.rightBridge}, {"forward bridge", scene.forwardBridge},
  };
  for (game::FloatingIsland* island : {scene.leftIsland, scene.rightIsland, scene.forwardIsland})
    if (island && island->monster) {
      pieces.push_back({"monster", island->monster});
      pieces.push_back({"monster's bar", island->monster->healthBar});
    }
  return pieces;
}

void expectInside(eng::Size screen, const std::vector<Piece>& pieces, const std::string& where) {
  eng::Rect onScreen(0, 0, screen.width, screen.height);
  for (const Piece& piece : pieces) {
    ASSERT_NE(piece.node, nullptr) << piece.name << where;
    eng::Rect box = screenBox(piece.node);
    EXPECT_TRUE(onScreen.containsPoint(box.origin) && onScreen.containsPoint(eng::Vec2(box.maxX(), box.maxY())))
        << piece.name << where << " lies at (" << box.minX() << ", " << box.minY() << ") to (" << box.maxX() << ", "
        << box.maxY() << ") on a " << screen.width << "x" << screen.height << " screen";
  }
}

void setUpAFight(SizedRun& run) {
  game::GameScene& scene = *run.scene;
  putMonster(scene.leftIsland, 30);
  putMonster(scene.rightIsland, 30);
  putMonster(scene.forwardIsland, 100);  // a boss is drawn larger than any other monster
  run.rt.advance(0.6);                    // the bridges have settled
  run.rt.tapNode(scene.skillButton(2));   // the Knight's timed skill puts up its buff icon
}

}  // namespace

TEST(GameSceneLayout, ANineBySixteenScreenIsLaidOutInFractionsOfTheScreen) {
  SizedRun run(eng::Size(540, 960));
  setUpAFight(run);
  game::GameScene& scene = *run.scene;
  const float W = 540, H = 960;
  // The camera holds the world's centre where the hero started, (0.5 W, 0.45 H + 0.05 W).
  const float cameraY = 0.45f * H + 0.05f * W - 0.5f * H;
  struct Expected {
    std::string name;
    const eng::Node* node;
    float x, y;
  };
  const Expected expected[] = {
      {"health bar", scene.healthBar, 0.25f * W, 0.958f * H},
      {"mana bar", scene.manaBar, 0.25f * W, 0.886f * H},
      {"time bar", scene.timeBar, 0.5f * W, 0.06f * H},
      {"coin counter", scene.moneyLabel, 0.8f * W, 0.958f * H},
      {"level label", scene.levelLabel, 0.5f * W, 0.825f * H},
      {"skill 1", scene.skillButtons[0], 0.25f * W, 0.18f * H},
      {"skill 2", scene.skillButtons[1], 0.5f * W, 0.18f * H},
      {"skill 3", scene.skillButtons[2], 0.75f * W, 0.18f * H},
      {"pause button", scene.pauseButton, 0.9f * W, 0.88f * H},
      {"buff", scene.buff, 0.1f * W, 0.8f * H},
      {"left island", scene.leftIsland, 0.2f * W, 0.45f * H + cameraY},
      {"current island", scene.currentIsland, 0.5f * W, 0.45f * H + cameraY},
      {"right island", scene.rightIsland, 0.8f * W, 0.45f * H + cameraY},
      {"forward island", scene.forwardIsland, 0.5f * W, 0.45f * H + 0.25f * W + cameraY},
      {"hero", scene.hero, 0.5f * W, 0.45f * H + 0.05f * W + cameraY},
  };
  for (const Expected& e : expected) {
    ASSERT_NE(e.node, nullptr) << e.name;
    eng::Vec2 at = screenAnchor(e.node);
    EXPECT_NEAR(at.x, e.x, 0.01f) << e.name;
    EXPECT_NEAR(at.y, e.y, 0.01f) << e.name;
  }
  EXPECT_NEAR(screenBox(scene.currentIsland).size.width, 0.25f * W, 0.01f);
  EXPECT_NEAR(screenBox(scene.hero).size.height, 0.055f * H, 0.01f);
  EXPECT_NEAR(screenBox(scene.skillButtons[0]).size.height, 0.13f * 0.7f * H, 0.01f);
  expectInside(run.rt.screen(), visiblePieces(scene), "");
}

// On a wide window or a tall phone the run keeps the proportions it has on a 9:16 screen, in the
// largest such frame that fits, centred; nothing the player needs runs off the screen.
TEST(GameSceneLayout, WideAndTallScreensShowTheWholeRunInProportion) {
  struct Case {
    eng::Size screen;
    eng::Size frame;
  };
  for (Case c : {Case{{1280, 720}, {405, 720}}, Case{{720, 1600}, {720, 1280}}, Case{{2400, 600}, {337.5f, 600}}}) {
    std::string where = " at " + std::to_string(static_cast<int>(c.screen.width)) + "x" +
                        std::to_string(static_cast<int>(c.screen.height));
    SizedRun run(c.screen);
    setUpAFight(run);
    game::GameScene& scene = *run.scene;
    expectInside(c.screen, visiblePieces(scene), where);

    // The hero and the islands keep their 9:16 proportions to each other and to the HUD.
    float islandWidth = screenBox(scene.currentIsland).size.width;
    EXPECT_NEAR(islandWidth, 0.25f * c.frame.width, 0.01f) << where;
    EXPECT_NEAR(screenBox(scene.hero).size.height, 0.055f * c.frame.height, 0.01f) << where;
    EXPECT_NEAR(screenBox(scene.healthBar).size.height, 0.06f * c.frame.height, 0.01f) << where;
    // The hero stands in the middle of the screen, as on a 9:16 screen.
    EXPECT_NEAR(screenAnchor(scene.hero).x, c.screen.width / 2, 1.0f) << where;

    // The panels: the pause panel after its rise, and the game-over panel after the run's end.
    run.rt.tapNode(scene.pauseButton);
    ASSERT_NE(scene.pauseTable, nullptr) << where;
    run.rt.advance(1.1);
    expectInside(c.screen, {{"pause panel", scene.pauseTable->background}}, where);
    run.rt.tapNode(scene.pauseTable->giveUpButton);
    run.rt.advance(1.0);
    ASSERT_NE(scene.gameOverTable, nullptr) << where;
    expectInside(c.screen,
                 {{"game-over panel", scene.gameOverTable},
                  {"restart button", scene.gameOverTable->restartButton},
                  {"shop button", scene.gameOverTable->shopButton}},
                 where);
  }
}

TEST(GameSceneLayout, ATapOnAnIslandHopsWhereThePlayerSeesItOnAnyScreen) {
  for (eng::Size screen : {eng::Size(1280, 720), eng::Size(720, 1600)}) {
    SizedRun run(screen);
    game::GameScene& scene = *run.scene;
    makeIsland(scene.rightIsland, game::kNothing);
    eng::Rect box = screenBox(scene.rightIsland);
    // Just inside the island's right edge as drawn.
    run.rt.tap(eng::Vec2(box.maxX() - 2, box.midY()));
    EXPECT_FALSE(scene.hero->canMove) << screen.width << "x" << screen.height;
    EXPECT_EQ(scene.moveDirection, 2) << screen.width << "x" << screen.height;
  }
}

// A finger that moves less than a twentieth of the run's height is a tap; the run's height on a
// tall phone is that of its 9:16 frame, the height the islands and buttons are sized by.
TEST(GameSceneLayout, TheTapToleranceIsAShareOfTheRunsFrame) {
  for (float share : {0.045f, 0.055f}) {
    SizedRun run(eng::Size(720, 1600));
    game::GameScene& scene = *run.scene;
    makeIsland(scene.leftIsland, game::kNothing);
    eng::Rect box = screenBox(scene.leftIsland);
    eng::Vec2 end(box.midX(), box.midY());
    run.rt.touchBegan(eng::Vec2(end.x, end.y - share * 1280));
    run.rt.touchMoved(end);
    run.rt.touchEnded(end);
    EXPECT_EQ(!scene.hero->canMove, share < 0.05f) << share;
  }
}
