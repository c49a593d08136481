// The run's input: touches and keys.

#include "game/run/GameSceneShared.h"

#include <cmath>
#include <cstdlib>
#include "game/combatants/Hero.h"
#include "game/hub/ShopScene.h"
#include "game/hud/GameOverTable.h"
#include "game/hud/MoneyLabel.h"
#include "game/hud/PauseTable.h"
#include "game/hud/SkillButton.h"
#include "game/run/FloatingIsland.h"
#include "game/shell/SceneFlow.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ButtonSmall.h"
#include "game/widgets/ValueField.h"

namespace game {

using namespace runscene;

bool GameScene::onTouchBegan(eng::Touch& touch) {
  touchStart = touchLast = touch.getLocation();
  return true;
}

void GameScene::onTouchMoved(eng::Touch& touch) { touchLast = touch.getLocation(); }

void GameScene::onTouchCancelled(eng::Touch& touch) { onTouchEnded(touch); }

void GameScene::onTouchEnded(eng::Touch& touch) {
  eng::Vec2 p = touch.getLocation();
  eng::Vec2 inFrame = runFrame->convertToNodeSpace(p);  // where the HUD's boxes are

  if (pauseButton && pauseButton->getBoundingBox().containsPoint(inFrame)) {
    if (!paused) {
      audio().playEffect("Click.wav");
      pauseTable = PauseTable::create(runFrame, runCoins, runGems);
      if (pauseTable && !pauseTable->resumeButton) pauseTable = nullptr;  // never added: the pool frees it
      if (!pauseTable) return;  // without its panel, or its Resume, a pause could never be left
      runFrame->addChild(pauseTable, kPanelZ);
      paused = true;
      hero->isPaused = true;
      hero->pause();
    }
    return;
  }

  if (paused) {
    if (!pauseTable || !pauseTable->resumeButton) return;
    eng::Node* background = pauseTable->resumeButton->getParent();
    eng::Vec2 q = background->convertToNodeSpace(p);
    bool giveUp = pauseTable->giveUpButton && pauseTable->giveUpButton->getBoundingBox().containsPoint(q);
    bool resume = !giveUp && pauseTable->resumeButton->getBoundingBox().containsPoint(q);
    if (!giveUp && !resume) return;
    audio().playEffect("Click.wav");
    pauseTable->disAppearAnimation();
    pauseTable = nullptr;  // it leaves the tree on its own
    paused = false;
    hero->isPaused = false;
    hero->resume();
    if (giveUp) {
      hero->health = 0;
      hero->adjustValues();
    }
    return;
  }

  if (hero->isDead) {
    if (!gameOverTable) {
      // The run is over and saved but its panel could not be built (its picture is missing):
      // without this the run could never be left.
      if (gameOver) changeScene<ShopScene>();
      return;
    }
    eng::Vec2 q = gameOverTable->convertToNodeSpace(p);
    auto inside = [&q](const eng::Node* node) { return node && node->getBoundingBox().containsPoint(q); };
    if (inside(gameOverTable->doubleCoinsButton)) {
      ButtonLong* button = gameOverTable->doubleCoinsButton;
      if (!button->canBePressed) {
        audio().playEffect("CANT.wav");
        return;
      }
      audio().playEffect("Click.wav");
      if (director().ads().isReady("1")) director().ads().show("1");
      button->useButton();
      const std::string& moneyKey = storeKey(StoreKey::Money);
      store().setInteger(moneyKey, saturatingSum(store().getInteger(moneyKey, 0), runCoins));
      store().flush();
      runCoins = saturatingSum(runCoins, runCoins);
      if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
      if (gameOverTable->coinsField) gameOverTable->coinsField->valueLabel->setString(number(runCoins));
    } else if (inside(gameOverTable->doubleGemsButton)) {
      ButtonLong* button = gameOverTable->doubleGemsButton;
      if (!button->canBePressed) {
        audio().playEffect("CANT.wav");
        return;
      }
      audio().playEffect("Click.wav");
      if (director().ads().isReady("1")) director().ads().show("1");
      const std::string& gemKey = storeKey(StoreKey::Gem);
      store().setInteger(gemKey, saturatingSum(store().getInteger(gemKey, 0), runGems));
      store().flush();
      button->useButton();
      runGems = saturatingSum(runGems, runGems);
      if (gameOverTable->gemsField) gameOverTable->gemsField->valueLabel->setString(number(runGems));
    } else if (inside(gameOverTable->restartButton)) {
      changeScene<GameScene>();
    } else if (inside(gameOverTable->shopButton)) {
      changeScene<ShopScene>();
    }
    return;
  }

  for (int i = 1; i <= 3; ++i) {
    SkillButton* button = skillButton(i);
    if (!button || !button->isReady || !button->getBoundingBox().containsPoint(inFrame)) continue;
    float manaCost = hero->skillManaCost[i - 1];
    float healthCost = hero->skillHealthCost[i - 1];
    if (hero->mana >= manaCost && hero->health > healthCost) {
      hero->mana -= manaCost;
      hero->health -= healthCost;
      hero->adjustValues();
      button->cooldownRunning = false;
      button->isReady = false;
      button->cooldown = 100;
      useHeroSkill(i);
    } else {
      audio().playEffect("CANT.wav");
    }
    return;
  }

  float H = frameSize().height;
  bool tap = std::abs(touchStart.x - touchLast.x) < 0.05f * H && std::abs(touchStart.y - touchLast.y) < 0.05f * H;
  if (!tap || !hero->canMove) return;
  eng::Vec2 w = worldLayer->convertToNodeSpace(p);
  auto under = [&w](const FloatingIsland* island) { return island && island->getBoundingBox().containsPoint(w); };
  if (multipleOfHundred(level)) {
    if (under(forwardIsland)) hopTo(forwardIsland, 1);
    return;
  }
  if (under(leftIsland)) {
    hopTo(leftIsland, 0);
  } else if (under(rightIsland)) {
    hopTo(rightIsland, 2);
  } else if (under(forwardIsland)) {
    hopTo(forwardIsland, 1);
  }
}

void GameScene::hopTo(FloatingIsland* island, int direction) {
  hero->canMove = false;
  moveDirection = direction;
  moveToFloatingIsland(island);
}

// A key press is a touch on the centre of the node it stands for, so every rule of a touch applies.
eng::Size GameScene::frameSize() const { return runFrame->getContentSize(); }

eng::Vec2 GameScene::screenCentreOf(const eng::Node* node) const {
  eng::Size s = node->getContentSize();
  return convertToNodeSpace(node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2)));
}

void GameScene::pressAt(eng::Vec2 point) {
  eng::Touch touch;
  touch.location = touch.previousLocation = touch.startLocation = point;
  if (onTouchBegan(touch)) onTouchEnded(touch);
}

void GameScene::onKeyPressed(eng::KeyCode key) {
  const eng::Node* target = nullptr;
  switch (key) {
    case eng::KeyCode::Left: target = leftIsland; break;
    case eng::KeyCode::Up: target = forwardIsland; break;
    case eng::KeyCode::Right: target = rightIsland; break;
    case eng::KeyCode::Digit1: target = skillButton(1); break;
    case eng::KeyCode::Digit2: target = skillButton(2); break;
    case eng::KeyCode::Digit3: target = skillButton(3); break;
    case eng::KeyCode::Escape:
    case eng::KeyCode::P:
      target = paused && pauseTable ? static_cast<const eng::Node*>(pauseTable->resumeButton) : pauseButton;
      break;
    case eng::KeyCode::Return:
      if (gameOverTable) target = gameOverTable->restartButton;
      break;
    default:
      break;
  }
  if (target) pressAt(screenCentreOf(target));
}

}  // namespace game
