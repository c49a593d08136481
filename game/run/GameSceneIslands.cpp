// The island chain: each new row, its bridges, and the hop.

#include "game/run/GameSceneShared.h"

#include "engine/Action.h"
#include "engine/Label.h"
#include "game/combatants/Hero.h"
#include "game/run/Bridge.h"
#include "game/run/Coin.h"
#include "game/run/FloatingIsland.h"

namespace game {

using namespace runscene;

void GameScene::createNewFloatingIslands() {
  raiseCount(level);
  if (levelLabel) levelLabel->setString(std::to_string(level));
  if (!multipleOfHundred(level)) {
    leftIsland = FloatingIsland::create(runFrame, currentIsland, -1, 0, level, services_);
    if (leftIsland) {
      worldLayer->addChild(leftIsland, kIslandZ);
      leftBridge = sideBridgeTo(leftIsland);
    }
    rightIsland = FloatingIsland::create(runFrame, currentIsland, 1, 0, level, services_);
    if (rightIsland) {
      worldLayer->addChild(rightIsland, kIslandZ);
      rightBridge = sideBridgeTo(rightIsland);
    }
  }
  forwardIsland = FloatingIsland::create(runFrame, currentIsland, 0, 1, level, services_);
  if (forwardIsland) {
    worldLayer->addChild(forwardIsland, kForwardIslandZ);
    forwardBridge = forwardBridgeTo(forwardIsland);
  }
  if (paused || gameOver) keepCoinsStill(true);  // a landing that came in during the pause
}

void GameScene::keepCoinsStill(bool still) {
  for (FloatingIsland* island : {currentIsland, leftIsland, rightIsland, forwardIsland}) {
    if (!island || !island->coin) continue;
    if (still) island->coin->pause();
    else island->coin->resume();
  }
}

Bridge* GameScene::sideBridgeTo(const FloatingIsland* island) {
  // Halfway between the current island and the side one, a little above their centres.
  float W = frameSize().width;
  eng::Vec2 c = currentIsland->getPosition(), s = island->getPosition();
  Bridge* bridge = Bridge::create(runFrame, eng::Vec2((c.x + s.x) / 2, s.y + 0.05f * W), audio());
  if (bridge) worldLayer->addChild(bridge, kBridgeZ);
  return bridge;
}

Bridge* GameScene::forwardBridgeTo(const FloatingIsland* island) {
  // Halfway up to the island ahead, turned a quarter and stretched to span the gap.
  float W = frameSize().width;
  eng::Vec2 c = currentIsland->getPosition(), f = island->getPosition();
  Bridge* bridge = Bridge::create(runFrame, eng::Vec2(f.x, (f.y + c.y) / 2 + 0.055f * W), audio());
  if (!bridge) return nullptr;
  float w = bridge->getContentSize().width;
  bridge->setScale(0.15f * W / w, 0.1f * W / w);
  bridge->setRotation(90);
  worldLayer->addChild(bridge, kBridgeZ);
  return bridge;
}

void GameScene::sinkIsland(FloatingIsland*& island) {
  if (island && island != currentIsland) island->fadeToDarkness();
  island = nullptr;
}

void GameScene::removeBridge(Bridge*& bridge) {
  if (bridge) bridge->removeBridge();
  bridge = nullptr;
}

void GameScene::moveToFloatingIsland(FloatingIsland* target) {
  if (!target) return;
  canMonsterAttack = false;
  runAction(eng::Sequence::make(eng::Delay::create(monsterAttackDelay + 0.05),
                                eng::CallBack::create([this] { setCanMonsterAttackToTrue(); })));
  raiseCount(steppedOnTilesCount);
  timeLeft = kFullTime;
  hero->canMove = false;
  hero->isOnTrap = false;
  const RunCurseEffect& gift = dayModifier();
  if (gift.hopHealthShareOfMaxHealth != 0 || gift.hopMana != 0) {
    hero->heal(gift.hopHealthShareOfMaxHealth * hero->maxHealth);
    hero->gainMana(gift.hopMana);
  }

  if (currentIsland) currentIsland->fadeToDarkness();
  currentIsland = target;
  removeBridge(forwardBridge);
  if (moveDirection == 2) {
    sinkIsland(leftIsland);
    sinkIsland(forwardIsland);
  }
  if (!multipleOfHundred(level)) {
    removeBridge(leftBridge);
    removeBridge(rightBridge);
    if (moveDirection == 0) {
      sinkIsland(forwardIsland);
      sinkIsland(rightIsland);
    } else if (moveDirection == 1) {
      sinkIsland(rightIsland);
      sinkIsland(leftIsland);
    }
  }
  // The islands not chosen are sinking (or, on a boss row, stay behind); none of them lies ahead
  // any more, and a sunk one leaves the tree: the scene forgets them all until the next row.
  leftIsland = rightIsland = forwardIsland = nullptr;
  leftBridge = rightBridge = nullptr;

  float W = frameSize().width;
  hero->jumpAnimation();
  hero->runAction(eng::MoveTo::create(0.5, eng::Vec2(target->getPositionX(), target->getPositionY() + 0.05f * W)));
  scheduleOnce([this](float) { performActionsDependantFromTileObeject(); }, 0.5, "landing");
}

}  // namespace game
