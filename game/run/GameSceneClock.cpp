// The run clock: cooldowns, buffs, the step clock and the end of the run.

#include "game/run/GameSceneShared.h"

#include "game/combatants/Hero.h"
#include "game/hud/DProgressBar.h"
#include "game/hud/GameOverTable.h"
#include "game/hud/RunHint.h"
#include "game/hud/SkillButton.h"
#include "game/widgets/ButtonLong.h"

namespace game {

using namespace runscene;

namespace {

// Chance (percent) of an interstitial at the end of a run, by the best level before it.
struct InterstitialBand {
  int bestFrom;
  int chance;
};
// The bands must stay in falling order, because the search stops at the first one reached: a best
// of 2600 misses 5000 and takes 40.
constexpr InterstitialBand kInterstitialBands[] = {
    {5000, 50}, {2500, 40}, {1000, 30}, {500, 25}, {300, 20}, {100, 15},
};

int interstitialChance(int best) {
  for (const InterstitialBand& band : kInterstitialBands)
    if (best >= band.bestFrom) return band.chance;
  // Below 100 the chance is a tenth of the best level in whole percents: 57 gives 5, and anything
  // under 10 gives 0.
  return best > 0 ? best / 10 : 0;
}

}  // namespace

void GameScene::countTime() {
  if (paused) return;
  // runEndOfRun sets gameOver, so later ticks with a dead hero don't save or pay the run again.
  if (hero->isDead && !gameOver) runEndOfRun();

  for (SkillButton* button : skillButtons)
    if (button && !button->isReady) button->manageSkill();

  // A pending telekinesis waits for a tick on which the hero can move; only then does its cooldown
  // start.
  if (hero->telekinesisPending && hero->canMove) {
    hero->telekinesisPending = false;
    startCooldown(3);
    useTelekinesis();
    payLuckyMagic(3);
  }
  if (hero->vitalyzeActive) advanceBuff(true);
  if (hero->animalSpiritActive) advanceBuff(false);

  if (!hero->isDead && hero->canMove) {
    // The count falls by 2 a tick: from 200 the hundredth tick leaves 0 and the next, at -2,
    // forces the hop ahead, which refills it and clears isOnTrap.
    timeLeft -= 2;
    if (timeBar) timeBar->updateValue(static_cast<float>(timeLeft), kFullTime);
    if (timeLeft < 0) {
      eng::logLine("Time is up");
      if (forwardIsland) hopTo(forwardIsland, 1);
    }
    if (hero->isOnTrap) burnOnLava();
  }
}

void GameScene::burnOnLava() {
  // From 200 in steps of 2 the count meets a multiple of 15 only at 180, 150, 120 and so on, once
  // every 15 ticks.
  if (!hero->isOnTrap || timeLeft % 15 != 0) return;
  audio().playEffect("Fire.wav");
  // All divisions are whole: at level 100 the burn is 30 / 5 = 6, or 30 / 10 = 3 with soft traps.
  int burn = dayModifier().softTraps ? (level / 5 + 10) / 10 : (level / 5 + 10) / 5;
  hero->dealDamage(static_cast<float>(burn), false);
}

void GameScene::runEndOfRun() {
  audio().playEffect("GameOver.wav");
  services_.vibrate(kHeroDeathBuzzMs);
  const std::string& levelsKey = storeKey(StoreKey::LevelsCompleted);
  if (store().getInteger(levelsKey, 0) < level) {
    store().setInteger(levelsKey, level);
    store().flush();
  }
  gameOver = true;
  keepCoinsStill(true);
  if (hint) {
    hint->dismiss();
    hint = nullptr;
  }
  setAndSaveAchievementValues();

  const std::string& highscoreKey = storeKey(StoreKey::Highscore);
  // The old best is kept in a local before the store is overwritten, since both the interstitial
  // chance and the new-best mark below compare with it.
  int best = store().getInteger(highscoreKey, 0);
  if (best < level) {
    store().setInteger(highscoreKey, level);
    store().flush();
  }
  const std::string& moneyKey = storeKey(StoreKey::Money);
  store().setInteger(moneyKey, saturatingSum(store().getInteger(moneyKey, 0), runCoins));
  store().flush();

  long roll = randomBelow(100);
  if (roll < interstitialChance(best)) ads().showInterstitial();

  gameOverTable = GameOverTable::create(runFrame, runCoins, runGems);
  if (gameOverTable) {
    if (!ads().isReady("1")) {
      if (gameOverTable->doubleCoinsButton) gameOverTable->doubleCoinsButton->changeToCanNotBePressed();
      if (gameOverTable->doubleGemsButton) gameOverTable->doubleGemsButton->changeToCanNotBePressed();
    }
    if (best < level) gameOverTable->showNewBest();
    runFrame->addChild(gameOverTable, kPanelZ);
  }
  store().flush();
}

void GameScene::setCanMonsterAttackToTrue() { canMonsterAttack = true; }

}  // namespace game
