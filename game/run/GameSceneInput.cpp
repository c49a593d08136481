// The run's input: touches and keys.

#include "game/run/GameSceneShared.h"

#include <cmath>
#include <cstdlib>
#include "game/combatants/Hero.h"
#include "game/hub/ShopScene.h"
#include "game/hud/GameOverTable.h"
#include "game/hud/MoneyLabel.h"
#include "game/hud/PauseTable.h"
#include "game/hud/RunHint.h"
#include "game/hud/SkillButton.h"
#include "game/run/FloatingIsland.h"
#include "game/shell/SceneFlow.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ButtonSmall.h"
#include "game/widgets/SettingsTable.h"
#include "game/widgets/ValueField.h"

namespace game {

using namespace runscene;

bool GameScene::onTouchBegan(eng::Touch& touch) {
  touchStart = touchLast = touch.getLocation();
  return true;
}

void GameScene::onTouchMoved(eng::Touch& touch) { touchLast = touch.getLocation(); }

void GameScene::onTouchCancelled(eng::Touch& touch) { onTouchEnded(touch); }

// A touch that ends is read in a fixed order: the pause button, the pause panel, the game-over
// panel, a skill button, a tap on an island. The first that applies takes it.
void GameScene::onTouchEnded(eng::Touch& touch) {
  eng::Vec2 p = touch.getLocation();
  eng::Vec2 inFrame = runFrame->convertToNodeSpace(p);  // where the HUD's boxes are

  if (pauseButton && pauseButton->getBoundingBox().containsPoint(inFrame)) {
    touchPauseButton();
  } else if (paused) {
    touchPausePanel(p);
  } else if (hero->isDead) {
    touchGameOverPanel(p);
  } else if (!touchSkillButton(inFrame)) {
    tapIsland(p);
  }
}

void GameScene::touchPauseButton() {
  if (paused) return;
  audio().playEffect("Click.wav");
  pauseTable = PauseTable::create(runFrame, runCoins, runGems);
  if (pauseTable && !pauseTable->resumeButton) pauseTable = nullptr;  // never added: the pool frees it
  if (!pauseTable) return;  // without its panel, or its Resume, a pause could never be left
  runFrame->addChild(pauseTable, kPanelZ);
  paused = true;
  hero->isPaused = true;
  hero->pause();
  keepCoinsStill(true);
}

void GameScene::touchPausePanel(eng::Vec2 p) {
  if (settingsTable) {
    touchSettingsPanel(p);
    return;
  }
  if (!pauseTable || !pauseTable->resumeButton) return;
  eng::Node* background = pauseTable->resumeButton->getParent();
  eng::Vec2 q = background->convertToNodeSpace(p);
  if (pauseTable->settingsButton && pauseTable->settingsButton->getBoundingBox().containsPoint(q)) {
    audio().playEffect("Click.wav");
    settingsTable = SettingsTable::create(runFrame, services_, false);
    if (settingsTable && !settingsTable->closeButton) settingsTable = nullptr;  // never added: the pool frees it
    if (settingsTable) runFrame->addChild(settingsTable, kPanelZ + 1);
    return;
  }
  bool giveUp = pauseTable->giveUpButton && pauseTable->giveUpButton->getBoundingBox().containsPoint(q);
  bool resume = !giveUp && pauseTable->resumeButton->getBoundingBox().containsPoint(q);
  if (!giveUp && !resume) return;
  audio().playEffect("Click.wav");
  pauseTable->disAppearAnimation();
  pauseTable = nullptr;  // it leaves the tree on its own
  paused = false;
  hero->isPaused = false;
  hero->resume();
  keepCoinsStill(false);
  if (giveUp) {
    hero->giveUp();
  }
}

void GameScene::touchSettingsPanel(eng::Vec2 p) {
  if (settingsTable->touch(p) != SettingsTable::Touched::Close) return;
  settingsTable->removeTable();
  settingsTable = nullptr;  // it leaves the tree on its own
}

void GameScene::touchGameOverPanel(eng::Vec2 p) {
  if (!gameOverTable) {
    // The run is over and saved but its panel could not be built (its picture is missing):
    // without this the run could never be left.
    if (gameOver) changeScene<ShopScene>();
    return;
  }
  eng::Vec2 q = gameOverTable->convertToNodeSpace(p);
  auto inside = [&q](const eng::Node* node) { return node && node->getBoundingBox().containsPoint(q); };
  if (inside(gameOverTable->doubleCoinsButton)) {
    if (doubleReward(gameOverTable->doubleCoinsButton, StoreKey::Money, runCoins, gameOverTable->coinsField) &&
        moneyLabel)
      moneyLabel->updateMoneyLabel(runCoins);
  } else if (inside(gameOverTable->doubleGemsButton)) {
    doubleReward(gameOverTable->doubleGemsButton, StoreKey::Gem, runGems, gameOverTable->gemsField);
  } else if (inside(gameOverTable->restartButton)) {
    changeScene<GameScene>();
  } else if (inside(gameOverTable->shopButton)) {
    changeScene<ShopScene>();
  }
}

// "2x coins" and "2x gems": the reward is granted on the touch, ad or no ad. The balance already
// holds the run's amount once, so it receives it a second time; the run's own figure doubles.
bool GameScene::doubleReward(ButtonLong* button, StoreKey balance, int& amount, ValueField* field) {
  if (!button->canBePressed) {
    audio().playEffect("CANT.wav");
    return false;
  }
  audio().playEffect("Click.wav");
  if (ads().isReady("1")) ads().show("1");
  button->useButton();
  const std::string& key = storeKey(balance);
  store().setInteger(key, saturatingSum(store().getInteger(key, 0), amount));
  store().flush();
  amount = saturatingSum(amount, amount);
  if (field) field->valueLabel->setString(std::to_string(amount));
  return true;
}

// A ready skill button that is touched: paid for and used, or refused. False when no ready button
// lies under the touch, which then counts as a tap on what lies behind.
bool GameScene::touchSkillButton(eng::Vec2 inFrame) {
  for (int i = 1; i <= 3; ++i) {
    SkillButton* button = skillButton(i);
    if (!button || !button->isReady || !button->getBoundingBox().containsPoint(inFrame)) continue;
    float manaCost = hero->skillManaCost[i - 1];
    float healthCost = hero->skillHealthCost[i - 1];
    if (hero->mana >= manaCost && hero->health > healthCost) {
      hero->spend(manaCost, healthCost);
      button->cooldownRunning = false;
      button->isReady = false;
      button->cooldown = 100;
      useHeroSkill(i);
    } else {
      audio().playEffect("CANT.wav");
    }
    return true;
  }
  return false;
}

void GameScene::tapIsland(eng::Vec2 p) {
  float H = frameSize().height;
  bool tap = std::abs(touchStart.x - touchLast.x) < 0.05f * H && std::abs(touchStart.y - touchLast.y) < 0.05f * H;
  if (!tap || !hero->canMove) return;
  eng::Vec2 w = worldLayer->convertToNodeSpace(p);
  auto under = [&w](const FloatingIsland* island) { return island && island->getBoundingBox().containsPoint(w); };
  if (multipleOfHundred(level)) {
    if (under(forwardIsland)) hopTo(forwardIsland, 1);
  } else if (under(leftIsland)) {
    hopTo(leftIsland, 0);
  } else if (under(rightIsland)) {
    hopTo(rightIsland, 2);
  } else if (under(forwardIsland)) {
    hopTo(forwardIsland, 1);
  }
  // The player's own first hop: the first run's hint has done its work.
  if (hint && !hero->canMove) {
    hint->dismiss();
    hint = nullptr;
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
      if (settingsTable) target = settingsTable->closeButton;
      else target = paused && pauseTable ? static_cast<const eng::Node*>(pauseTable->resumeButton) : pauseButton;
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
