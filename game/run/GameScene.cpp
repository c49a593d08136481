#include "game/run/GameScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/ProgressNode.h"
#include "game/hub/ShopScene.h"
#include "game/hub/UpgradeCatalogue.h"
#include "game/run/Bridge.h"
#include "game/run/Chest.h"
#include "game/run/Coin.h"
#include "game/run/FloatingIsland.h"
#include "game/run/GemShard.h"
#include "game/run/Potion.h"
#include "game/run/Trap.h"
#include "game/combatants/Hero.h"
#include "game/combatants/Monster.h"
#include "game/hud/Buff.h"
#include "game/hud/DProgressBar.h"
#include "game/hud/GameOverTable.h"
#include "game/hud/InGameText.h"
#include "game/hud/MoneyLabel.h"
#include "game/hud/PauseTable.h"
#include "game/hud/SkillButton.h"
#include "game/widgets/ButtonLong.h"
#include "game/widgets/ButtonSmall.h"
#include "game/widgets/ValueField.h"
#include "game/shell/SaturatingSum.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/StoreKeys.h"

namespace game {

namespace {

constexpr int kKnight = 1;
constexpr int kMage = 2;
constexpr int kWarrior = 3;
constexpr int kSpiderKind = 3;
constexpr int kBossKind = 9;

constexpr int kWorldZ = 0;
constexpr int kIslandZ = 100;
constexpr int kForwardIslandZ = 90;
constexpr int kBridgeZ = 110;
constexpr int kHeroZ = 200;
constexpr int kBarZ = 300;
constexpr int kHudZ = 900;
constexpr int kTextZ = 900;
constexpr int kPanelZ = 999;

// Gifts and curses of the day that the run applies itself.
constexpr int kCursePoisonBlows = 10;
constexpr int kGiftChestCoins = 12;
constexpr int kGiftKillCoins = 15;
constexpr int kGiftSoftTraps = 16;
constexpr int kGiftKillHealth = 17;
constexpr int kGiftKillMana = 19;
constexpr int kGiftExplorer = 26;  // each hop restores 1 % of maximum health
constexpr int kGiftProphet = 27;   // each hop restores 1 mana

constexpr eng::Color3B kWhite{255, 255, 255};
constexpr eng::Color3B kYellow{255, 255, 0};
constexpr eng::Color3B kPoisonGreen{0, 255, 0};

eng::Director& director() { return *eng::Director::current(); }
eng::ProgressStore& store() { return director().store(); }
eng::AudioPlayer& audio() { return director().audio(); }
long randomBelow(long modulo) { return director().random().next() % modulo; }
int upgradeLevel(int tab, int item) { return usableUpgradeLevel(store(), tab, item); }
bool multipleOfHundred(int level) { return level % 100 == 0 && level != 0; }

std::string number(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

// The run's copies of the lifetime counters, in the order they are written back at the end.
struct CounterCopy {
  StoreKey key;
  int GameScene::*copy;
};
constexpr CounterCopy kKillCounters[] = {
    {StoreKey::BatsKilled, &GameScene::batsKilled},         {StoreKey::SkeletonsKilled, &GameScene::skeletonsKilled},
    {StoreKey::EyesKilled, &GameScene::eyesKilled},         {StoreKey::SpidersKilled, &GameScene::spidersKilled},
    {StoreKey::WarriorsKilled, &GameScene::warriorsKilled}, {StoreKey::TigersKilled, &GameScene::tigersKilled},
    {StoreKey::PiratesKilled, &GameScene::piratesKilled},   {StoreKey::NinjasKilled, &GameScene::ninjasKilled},
    {StoreKey::CaptainsKilled, &GameScene::captainsKilled}, {StoreKey::BossKilled, &GameScene::bossKilled},
};
constexpr CounterCopy kOtherCounters[] = {
    {StoreKey::ChestsOpened, &GameScene::chestsOpened},
    {StoreKey::PotionsDrinked, &GameScene::potionsDrinked},
    {StoreKey::PlayedWithKnight, &GameScene::playedWithKnight},
    {StoreKey::PlayedWithMage, &GameScene::playedWithMage},
    {StoreKey::PlayedWithWarrior, &GameScene::playedWithWarrior},
    {StoreKey::SteppedOnTilesCount, &GameScene::steppedOnTilesCount},
    {StoreKey::SkillsUsed, &GameScene::skillsUsed},
};

// Chance (percent) of an interstitial at the end of a run, by the best level before it.
struct InterstitialBand {
  int bestFrom;
  int chance;
};
constexpr InterstitialBand kInterstitialBands[] = {
    {5000, 50}, {2500, 40}, {1000, 30}, {500, 25}, {300, 20}, {100, 15},
};

int interstitialChance(int best) {
  for (const InterstitialBand& band : kInterstitialBands)
    if (best >= band.bestFrom) return band.chance;
  return best > 0 ? best / 10 : 0;
}

// The largest 9:16 (width : height) frame that fits on the screen.
eng::Size frameFitting(eng::Size screen) {
  return eng::Size(std::min(screen.width, screen.height * 9 / 16), std::min(screen.height, screen.width * 16 / 9));
}

}  // namespace

eng::Scene* GameScene::createScene() { return createSceneWithLayer<GameScene>(); }

GameScene* GameScene::create() { return eng::createAutoreleased<GameScene>(); }

// ------------------------------------------------------------------------------------------------
// Building the run

bool GameScene::init() {
  if (!initWithColor(kSceneBackground)) return false;
  reportUpgradesAboveCap(store());
  level = saturatingSum(0, 10 * static_cast<int64_t>(upgradeLevel(4, 1)));
  doubleGems = upgradeLevel(4, 10) == 1;
  trapImmunity = upgradeLevel(4, 9) == 1;

  eng::TouchListener* listener = eng::TouchListener::create();
  listener->swallowTouches = true;
  listener->onTouchBegan = [this](eng::Touch& t) { return onTouchBegan(t); };
  listener->onTouchMoved = [this](eng::Touch& t) { onTouchMoved(t); };
  listener->onTouchEnded = [this](eng::Touch& t) { onTouchEnded(t); };
  listener->onTouchCancelled = [this](eng::Touch& t) { onTouchCancelled(t); };
  director().getTouchDispatcher().addListener(listener, this);
  eng::KeyListener* keys = eng::KeyListener::create();
  keys->onKeyPressed = [this](eng::KeyCode key) { onKeyPressed(key); };
  director().getKeyDispatcher().addListener(keys, this);

  eng::Size screen = getContentSize();
  eng::Size size = frameFitting(screen);
  runFrame = eng::Sprite::create();
  runFrame->setContentSize(size);
  runFrame->setOpacity(0);  // only a frame, never drawn itself
  runFrame->setAnchorPoint(eng::Vec2(0, 0));
  // Whole pixels, so that the pixel art stays sharp.
  runFrame->setPosition(std::floor((screen.width - size.width) / 2), std::floor((screen.height - size.height) / 2));
  addChild(runFrame, kWorldZ);

  worldLayer = eng::Sprite::create();
  worldLayer->setContentSize(size);
  worldLayer->setOpacity(0);  // a frame for the world, never drawn itself
  worldLayer->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  worldLayer->setPosition(size.width / 2, size.height / 2);
  runFrame->addChild(worldLayer, kWorldZ);

  goldMultiplier = static_cast<float>(1 + 0.05 * upgradeLevel(0, 8));
  createInitialScene();
  if (!hero) {
    eng::logLine("GameScene: the hero of type %d cannot be built",
                 store().getInteger(storeKey(StoreKey::SelectedHero), 0));
    return false;
  }
  setInitialAchievementVariables();
  scheduleUpdate();
  return true;
}

void GameScene::createInitialScene() {
  eng::Size size = frameSize();
  float W = size.width, H = size.height;

  leftIsland = FloatingIsland::create(runFrame, -1, 0, level, false);
  currentIsland = FloatingIsland::create(runFrame, 0, 0, level, true);
  rightIsland = FloatingIsland::create(runFrame, 1, 0, level, false);
  forwardIsland = FloatingIsland::create(runFrame, 0, 1, level, false);
  if (!currentIsland) return;
  if (leftIsland) worldLayer->addChild(leftIsland, kIslandZ);
  worldLayer->addChild(currentIsland, kIslandZ);
  if (rightIsland) worldLayer->addChild(rightIsland, kIslandZ);
  if (forwardIsland) worldLayer->addChild(forwardIsland, kForwardIslandZ);
  eng::Vec2 c = currentIsland->getPosition();
  if (leftIsland) leftBridge = sideBridgeTo(leftIsland);
  if (rightIsland) rightBridge = sideBridgeTo(rightIsland);
  if (forwardIsland) forwardBridge = forwardBridgeTo(forwardIsland);

  hero = Hero::create(runFrame, store().getInteger(storeKey(StoreKey::SelectedHero), 0));
  if (!hero) return;
  hero->setPosition(c.x, c.y + 0.05f * W);
  worldLayer->addChild(hero, kHeroZ);

  healthBar = DProgressBar::create(runFrame, 1, hero->maxHealth, hero->health, eng::Vec2(0.25f * W, 0.958f * H));
  manaBar = DProgressBar::create(runFrame, 2, hero->maxMana, hero->mana, eng::Vec2(0.25f * W, 0.886f * H));
  timeBar = DProgressBar::create(runFrame, 3, kFullTime, kFullTime, eng::Vec2(0.5f * W, 0.06f * H));
  moneyLabel = MoneyLabel::create(runFrame);
  for (eng::Node* node : {static_cast<eng::Node*>(healthBar), static_cast<eng::Node*>(manaBar),
                          static_cast<eng::Node*>(timeBar), static_cast<eng::Node*>(moneyLabel)})
    if (node) runFrame->addChild(node, kBarZ);

  heroStartPosition = hero->getPosition();

  levelLabel = eng::Label::createWithTTF(number(level), "fonts/pixel.ttf", H / 24);
  if (levelLabel) {
    levelLabel->setPosition(0.5f * W, 0.825f * H);
    levelLabel->setOpacity(150);
    runFrame->addChild(levelLabel, kHudZ);
  }

  const float buttonX[3] = {0.25f, 0.5f, 0.75f};
  for (int i = 0; i < 3; ++i)
    skillButtons[i] = SkillButton::create(runFrame, eng::Vec2(buttonX[i] * W, 0.18f * H), hero->heroType, i + 1,
                                          static_cast<int>(hero->skillManaCost[i]),
                                          static_cast<int>(hero->skillHealthCost[i]));
  if (skillButtons[0]) {
    float scale = 0.13f * 0.7f * H / skillButtons[0]->getContentSize().height;
    for (SkillButton* button : skillButtons)
      if (button) {
        button->setScale(scale);
        runFrame->addChild(button, kHudZ);
      }
  }

  pauseButton = ButtonSmall::create(runFrame, eng::Vec2(0.9f * W, 0.88f * H), "Pause.png");
  if (pauseButton) runFrame->addChild(pauseButton, kHudZ);

  curseId = store().getInteger(storeKey(StoreKey::CurseID), 0);
  schedule([this](float) { countTime(); }, 0.02, "countTime");
}

void GameScene::setInitialAchievementVariables() {
  for (const CounterCopy& counter : kKillCounters) this->*counter.copy = store().getInteger(storeKey(counter.key), 0);
  for (const CounterCopy& counter : kOtherCounters) this->*counter.copy = store().getInteger(storeKey(counter.key), 0);
  if (hero->heroType == kKnight) raiseCount(playedWithKnight);
  if (hero->heroType == kMage) raiseCount(playedWithMage);
  if (hero->heroType == kWarrior) raiseCount(playedWithWarrior);
}

void GameScene::setAndSaveAchievementValues() {
  for (const CounterCopy& counter : kKillCounters) store().setInteger(storeKey(counter.key), this->*counter.copy);
  const std::string& moneys = storeKey(StoreKey::MoneysCollected);
  store().setInteger(moneys, saturatingSum(store().getInteger(moneys, 0), runCoins));
  const std::string& gems = storeKey(StoreKey::GemsCollected);
  store().setInteger(gems, saturatingSum(store().getInteger(gems, 0), runGems));
  for (const CounterCopy& counter : kOtherCounters) store().setInteger(storeKey(counter.key), this->*counter.copy);
  store().flush();
}

// ------------------------------------------------------------------------------------------------
// Frame and clock

void GameScene::update(float /*dt*/) {
  if (healthBar) healthBar->updateValue(hero->health, hero->maxHealth);
  if (manaBar) manaBar->updateValue(hero->mana, hero->maxMana);
  // The camera: the world slides opposite to the hero, which keeps its place on the screen.
  worldLayer->setPosition(heroStartPosition * 2 - hero->getPosition());
}

void GameScene::countTime() {
  if (paused) return;
  if (hero->isDead && !gameOver) runEndOfRun();

  for (SkillButton* button : skillButtons)
    if (button && !button->isReady) button->manageSkill();

  if (hero->telekinesisPending && hero->canMove) {
    hero->telekinesisPending = false;
    if (SkillButton* button = skillButton(3)) button->cooldownRunning = true;
    useTelekinesis();
    payLuckyMagic(3);
  }
  if (hero->vitalyzeActive) advanceBuff(true);
  if (hero->animalSpiritActive) advanceBuff(false);

  if (!hero->isDead && hero->canMove) {
    timeLeft -= 2;
    if (timeBar) timeBar->updateValue(static_cast<float>(timeLeft), kFullTime);
    if (timeLeft < 0) {
      eng::logLine("Time is up");
      if (forwardIsland) hopTo(forwardIsland, 1);
    }
    burnOnLava();
  }
}

void GameScene::burnOnLava() {
  if (!hero->isOnTrap || timeLeft % 15 != 0) return;
  audio().playEffect("Fire.wav");
  int burn = curseId == kGiftSoftTraps ? (level / 5 + 10) / 10 : (level / 5 + 10) / 5;
  hero->dealDamage(static_cast<float>(burn), false);
}

void GameScene::runEndOfRun() {
  audio().playEffect("GameOver.wav");
  const std::string& levelsKey = storeKey(StoreKey::LevelsCompleted);
  if (store().getInteger(levelsKey, 0) < level) {
    store().setInteger(levelsKey, level);
    store().flush();
  }
  gameOver = true;
  setAndSaveAchievementValues();

  const std::string& highscoreKey = storeKey(StoreKey::Highscore);
  int best = store().getInteger(highscoreKey, 0);
  if (best < level) {
    store().setInteger(highscoreKey, level);
    store().flush();
  }
  const std::string& moneyKey = storeKey(StoreKey::Money);
  store().setInteger(moneyKey, saturatingSum(store().getInteger(moneyKey, 0), runCoins));
  store().flush();

  long roll = randomBelow(100);
  if (roll < interstitialChance(best)) director().ads().showInterstitial();

  gameOverTable = GameOverTable::create(runFrame, runCoins, runGems);
  if (gameOverTable) {
    if (!director().ads().isReady("1")) {
      if (gameOverTable->doubleCoinsButton) gameOverTable->doubleCoinsButton->changeToCanNotBePressed();
      if (gameOverTable->doubleGemsButton) gameOverTable->doubleGemsButton->changeToCanNotBePressed();
    }
    runFrame->addChild(gameOverTable, kPanelZ);
  }
  store().flush();
}

void GameScene::setCanMonsterAttackToTrue() { canMonsterAttack = true; }

// ------------------------------------------------------------------------------------------------
// The island chain

void GameScene::createNewFloatingIslands() {
  raiseCount(level);
  if (levelLabel) levelLabel->setString(number(level));
  if (!multipleOfHundred(level)) {
    leftIsland = FloatingIsland::create(runFrame, currentIsland, -1, 0, level);
    if (leftIsland) {
      worldLayer->addChild(leftIsland, kIslandZ);
      leftBridge = sideBridgeTo(leftIsland);
    }
    rightIsland = FloatingIsland::create(runFrame, currentIsland, 1, 0, level);
    if (rightIsland) {
      worldLayer->addChild(rightIsland, kIslandZ);
      rightBridge = sideBridgeTo(rightIsland);
    }
  }
  forwardIsland = FloatingIsland::create(runFrame, currentIsland, 0, 1, level);
  if (forwardIsland) {
    worldLayer->addChild(forwardIsland, kForwardIslandZ);
    forwardBridge = forwardBridgeTo(forwardIsland);
  }
}

Bridge* GameScene::sideBridgeTo(const FloatingIsland* island) {
  // Halfway between the current island and the side one, a little above their centres.
  float W = frameSize().width;
  eng::Vec2 c = currentIsland->getPosition(), s = island->getPosition();
  Bridge* bridge = Bridge::create(runFrame, eng::Vec2((c.x + s.x) / 2, s.y + 0.05f * W));
  if (bridge) worldLayer->addChild(bridge, kBridgeZ);
  return bridge;
}

Bridge* GameScene::forwardBridgeTo(const FloatingIsland* island) {
  // Halfway up to the island ahead, turned a quarter and stretched to span the gap.
  float W = frameSize().width;
  eng::Vec2 c = currentIsland->getPosition(), f = island->getPosition();
  Bridge* bridge = Bridge::create(runFrame, eng::Vec2(f.x, (f.y + c.y) / 2 + 0.055f * W));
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
  if (curseId == kGiftExplorer || curseId == kGiftProphet) {
    if (curseId == kGiftExplorer) hero->health += 0.01f * hero->maxHealth;
    if (curseId == kGiftProphet) hero->mana += 1;
    hero->adjustValues();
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

// ------------------------------------------------------------------------------------------------
// Landing on an island

int GameScene::drawCoinBase() {
  int b = static_cast<int>(randomBelow(40) + 180) / 100;  // 1 or 2
  return level / 10 + 10 + b;
}

eng::Vec2 GameScene::textPositionAt(const eng::Node* node) const {
  return eng::Vec2(node->getPositionX(), node->getPositionY() + 0.055f * frameSize().height);
}

void GameScene::showCoinText(eng::Vec2 at, int amount) {
  if (InGameText* text = InGameText::createMoneyLabel(runFrame, at, amount)) worldLayer->addChild(text, kTextZ);
}

void GameScene::showGemText() {
  if (InGameText* text = InGameText::createGemLabel(runFrame, textPositionAt(hero))) worldLayer->addChild(text, kTextZ);
}

void GameScene::performActionsDependantFromTileObeject() {
  FloatingIsland* island = currentIsland;
  if (!island) return;
  // A hero who died in the air (poison, the forced hop's trap) lands on a finished run: the records
  // are written, so the landing pays, counts and builds nothing.
  if (hero->isDead) return;
  int kind = island->kind;
  if (kind == kMonsterObject && !island->monster) kind = kNothing;  // a monster whose picture is missing

  switch (kind) {
    case kMonsterObject: {
      ++monstersMet;
      long s = randomBelow(100);
      monsterAttackDelay = static_cast<float>(island->monster->attackDelay * (0.9 + s * 0.2 / 100));
      eng::Action* blow = eng::Sequence::make(eng::Delay::create(monsterAttackDelay),
                                              eng::CallBack::create([this] { monsterAttack(); }));
      blow->setTag(kMonsterBlowTag);
      // Started before the hero's first blow, so that a kill by that blow cancels it too.
      runAction(blow);
      heroAttack();
      return;
    }
    case kCoinObject:
      if (!island->collected) {
        int gold = storableCoins(static_cast<float>(drawCoinBase()) * goldMultiplier);
        runCoins = saturatingSum(runCoins, gold);
        if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
        showCoinText(textPositionAt(hero), gold);
      }
      break;
    case kPotionObject:
      raiseCount(potionsDrinked);
      if (!island->collected && island->potion)
        hero->potionPickUp(island->potion->healthFraction, island->potion->manaFraction);
      break;
    case kTrapObject:
      if (!trapImmunity && island->trap) {
        switch (island->trap->trapKind) {
          case Trap::kSpike: {
            float spike = static_cast<float>(level / 5 + 10);
            if (curseId == kGiftSoftTraps) spike = static_cast<float>(spike * 0.5);
            hero->dealDamage(spike, false);
            break;
          }
          case Trap::kLava:
            hero->isOnTrap = true;
            break;
          default:
            if (hero->canBePoisoned) {
              if (hero->poisonTicks < 1) {
                hero->setColor(kPoisonGreen);
                audio().playEffect("Poison.wav");
              }
              hero->poisonTicks = 20;
            }
            break;
        }
      }
      break;
    case kChestObject:
      raiseCount(chestsOpened);
      if (!island->collected) {
        int gold = storableCoins(2.0f * static_cast<float>(drawCoinBase()) * goldMultiplier);
        if (curseId == kGiftChestCoins) gold = saturatingSum(gold, gold);
        runCoins = saturatingSum(runCoins, gold);
        if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
        showCoinText(textPositionAt(hero), gold);
      }
      scheduleOnce([this](float) { hero->setCanMoveToTrue(); }, 0.25, "chestWait");
      island->removeObject();
      createNewFloatingIslands();
      return;
    case kGemObject:
      if (!island->collected) {
        runGems = saturatingSum(runGems, doubleGems ? 2 : 1);
        showGemText();
      }
      break;
    default:
      break;
  }
  hero->canMove = true;
  island->removeObject();
  createNewFloatingIslands();
}

// ------------------------------------------------------------------------------------------------
// The fight

int* GameScene::killCounterOf(int monsterKind) {
  if (monsterKind < 0 || monsterKind > kBossKind) return nullptr;
  return &(this->*kKillCounters[monsterKind].copy);
}

void GameScene::heroAttack() {
  if (hero->isDead || monstersKilled >= monstersMet) return;
  Monster* monster = currentIsland ? currentIsland->monster : nullptr;
  if (!monster) return;

  if (!paused) {
    float f = static_cast<float>(randomBelow(40) + 80) / 100;
    float d = hero->damage * f;
    long s = randomBelow(100);
    bool critical = static_cast<double>(s) < 100.0 * static_cast<double>(hero->criticalChance);
    if (critical) d = d * hero->criticalMultiplier;
    d = d * f;
    if (hero->heroType == kWarrior && hero->health <= 0.25f * hero->maxHealth) d = d * 1.25f;

    if (hero->fireBlastPending) {
      d = d * hero->fireBlastMultiplier + hero->fireBlastBonusDamage;
      hero->fireBlastPending = false;
      if (SkillButton* button = skillButton(1)) button->cooldownRunning = true;
      payLuckyMagic(1);
      audio().playEffect("FireBall.wav");
      showFireBall();
    } else if (hero->healingSlashPending) {
      audio().playEffect("Attack.wav");
      if (SkillButton* button = skillButton(1)) button->cooldownRunning = true;
      hero->healingSlashPending = false;
      createHealingAnimation();
      hero->health += d * hero->healingSlashFraction;
      hero->adjustValues();
    } else if (hero->bountyStrikePending) {
      d = d * hero->bountyStrikeMultiplier;
      if (SkillButton* button = skillButton(1)) button->cooldownRunning = true;
      hero->bountyStrikePending = false;
      audio().playEffect("Attack.wav");
      audio().playEffect("Luck.wav");
      hero->performAttackAnimations();
      int gold = storableCoins(goldMultiplier * d);
      runCoins = saturatingSum(runCoins, gold);
      if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
      showCoinText(textPositionAt(hero), gold);
    } else {
      audio().playEffect("Attack.wav");
      hero->performAttackAnimations();
    }

    if (monster->monsterKind == kBossKind && hero->vitalyzeActive) d += hero->vitalyzeBossBonus;
    if (hero->highHealthDamageBonus && hero->health > 0.75f * hero->maxHealth) d = d * 1.25f;
    if (hero->heroType == kWarrior) {
      if (hero->health < hero->frenzyThreshold) d = d * hero->frenzyMultiplier;
      if (hero->animalSpiritActive) hero->health += hero->wolfHealOnHit;
      if (hero->angerPending) {
        d = d * 1.25f;
        hero->angerPending = false;
      }
      if (hero->killingSlash && monster->health < 0.5f * monster->maxHealth) d = d * 1.25f;
    }
    monster->dealDamage(d);
    hero->mana += hero->manaOnHit;
    hero->health += hero->healthOnHit;
    hero->adjustValues();
    monster->createInGameTextLabel(number(saturatingInt(d)), critical ? kYellow : kWhite);
  }

  if (monster->isDead && !paused) {
    killMonster(false);
    return;
  }
  long t = randomBelow(100);
  double g = 0.9 + t * 0.2 / 100;
  bool wolf = hero->heroType == kWarrior && hero->animalSpiritActive;
  double delay = g * (wolf ? hero->wolfAttackDelay : hero->attackDelay);
  eng::Action* next =
      eng::Sequence::make(eng::Delay::create(delay), eng::CallBack::create([this] { heroAttack(); }));
  next->setTag(kHeroBlowTag);
  runAction(next);
}

void GameScene::killMonster(bool byDeflect) {
  Monster* monster = currentIsland->monster;
  stopActionByTag(kMonsterBlowTag);
  if (byDeflect) stopActionByTag(kHeroBlowTag);
  if (int* counter = killCounterOf(monster->monsterKind)) raiseCount(*counter);
  double bounty = 1.0;
  if (!byDeflect) {
    if (monster->monsterKind == kBossKind) {
      runGems = saturatingSum(runGems, doubleGems ? 2 : 1);
      showGemText();
      audio().playEffect("Gem.wav");
    }
    if (hero->heroType == kWarrior && hero->angerEnabled) hero->angerPending = true;
    stopActionByTag(kHeroBlowTag);
    bounty = upgradeLevel(4, 4) == 1 ? 1.5 : 1.0;
  }
  float base = static_cast<float>(drawCoinBase()) * goldMultiplier;
  int gold = storableCoins(static_cast<double>(base) * bounty);
  if (curseId == kGiftKillCoins) gold = storableCoins(gold * 1.25);
  runCoins = saturatingSum(runCoins, gold);
  if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
  showCoinText(textPositionAt(hero), gold);
  if (curseId == kGiftKillHealth) hero->health += 0.05f * hero->maxHealth;
  if (curseId == kGiftKillMana) hero->mana += 5;
  hero->adjustValues();
  ++monstersKilled;
  hero->canMove = true;
  currentIsland->removeObject();
  createNewFloatingIslands();
}

void GameScene::monsterAttack() {
  Monster* monster = currentIsland && currentIsland->kind == kMonsterObject ? currentIsland->monster : nullptr;
  if (monstersKilled >= monstersMet || !monster || monster->isDead || hero->isDead || hero->canMove ||
      !canMonsterAttack)
    return;

  if (hero->deflectPending && !paused) {
    audio().playEffect("Attack.wav");
    audio().playEffect("Shield.wav");
    if (SkillButton* button = skillButton(3)) button->cooldownRunning = true;
    hero->deflectPending = false;
    monster->performAttackAnimations();
    monster->dealDamage(static_cast<float>(static_cast<int>(monster->damage + hero->deflectBonusDamage)));
    // The monster still draws and schedules its next blow after a deflect kill: the delay it
    // leaves is the one the next hop waits for, and the blow itself finds no fight and returns.
    if (monster->isDead) killMonster(true);
  } else if (!paused) {
    audio().playEffect("Attack.wav");
    monster->performAttackAnimations();
    hero->dealDamage(monster->damage, false);
    if ((monster->monsterKind == kSpiderKind || curseId == kCursePoisonBlows) && hero->canBePoisoned) {
      if (hero->poisonTicks == 0) audio().playEffect("SpiderPoison.wav");
      hero->poisonTicks = 20;
      hero->setColor(kPoisonGreen);
    }
  }

  if (!hero->isDead) {
    long t = randomBelow(100);
    monsterAttackDelay = static_cast<float>(monster->attackDelay * (0.9 + t * 0.2 / 100));
    eng::Action* next = eng::Sequence::make(eng::Delay::create(monsterAttackDelay),
                                            eng::CallBack::create([this] { monsterAttack(); }));
    next->setTag(kMonsterBlowTag);
    runAction(next);
  }
}

void GameScene::showFireBall() {
  Monster* monster = currentIsland ? currentIsland->monster : nullptr;
  if (!monster) return;
  eng::Sprite* ball = eng::Sprite::create("FireBall0.png");
  if (!ball) return;
  eng::Size m = monster->getContentSize();
  ball->setPosition(m.width / 2, m.height / 2);
  float share = monster->monsterKind == kBossKind ? 0.25f : 0.5f;
  ball->setScale(frameSize().height / ball->getContentSize().height * share);
  monster->addChild(ball, 100);
  std::vector<std::string> frames;
  for (int i = 1; i <= 15; ++i) frames.push_back("FireBall" + std::to_string(i) + ".png");
  ball->runAction(eng::FrameAnimation::create(frames, 0.02));
  ball->runAction(eng::Sequence::make(eng::Delay::create(0.32), eng::RemoveSelf::create()));
}

// ------------------------------------------------------------------------------------------------
// Skills

void GameScene::payLuckyMagic(int skill) {
  if (!hero->luckyMagic) return;
  float cost = hero->skillManaCost[skill - 1];
  // The counter on the HUD catches up at the next coin event that refreshes it.
  runCoins = storableCoins(static_cast<float>(runCoins) + cost);
  showCoinText(textPositionAt(hero), storableCoins(cost));
}

void GameScene::useHeroSkill(int skill) {
  raiseCount(skillsUsed);
  auto replaceBuff = [this](int buffKind) {
    while (eng::Node* old = runFrame->getChildByName("BUFF")) old->removeFromParent();
    buff = Buff::create(runFrame, buffKind);
    if (buff) runFrame->addChild(buff, kHudZ);
    buffRemainingWithoutIcon = Buff::kDuration;
  };
  switch (hero->heroType) {
    case kKnight:
      if (skill == 1) {
        hero->bountyStrikePending = true;
      } else if (skill == 2) {
        hero->health += hero->maxHealth * hero->vitalyzeHealFraction;
        hero->adjustValues();
        hero->vitalyzeActive = true;
        replaceBuff(1);
        hero->damageReduction += 0.1f;
        createHealingAnimation();
      } else if (skill == 3) {
        hero->deflectPending = true;
      }
      break;
    case kMage:
      if (skill == 1) {
        hero->fireBlastPending = true;
      } else if (skill == 2) {
        if (SkillButton* button = skillButton(2)) button->cooldownRunning = true;
        hero->health += hero->maxHealth * hero->healFraction + hero->healBonus;
        hero->adjustValues();
        createHealingAnimation();
        payLuckyMagic(2);
      } else if (skill == 3) {
        hero->telekinesisPending = true;
      }
      hero->health += hero->healthOnCast;
      hero->adjustValues();
      break;
    case kWarrior:
      if (skill == 1) {
        hero->healingSlashPending = true;
      } else if (skill == 2) {
        if (SkillButton* button = skillButton(2)) button->cooldownRunning = true;
        hero->mana += hero->bodyToMindMana;
        hero->adjustValues();
        if (hero->goldEssenceFraction > 0) {
          int gold = storableCoins(0.2 * hero->maxHealth * hero->goldEssenceFraction);
          runCoins = saturatingSum(runCoins, gold);
          if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
          showCoinText(textPositionAt(hero), gold);
        }
        createBodyToMindAnimations();
      } else if (skill == 3) {
        audio().playEffect("Wolf.wav");
        showPaw();
        hero->animalSpiritActive = true;
        replaceBuff(2);
      }
      break;
    default:
      break;
  }
}

void GameScene::advanceBuff(bool vitalyze) {
  // The icon runs its own timer and fades out when it ends; without an icon the run counts alone.
  const bool ended = buff ? buff->advanceTimer() : (buffRemainingWithoutIcon -= Buff::kTickUnits) <= 0;
  if (!ended) return;
  if (vitalyze) {
    hero->damageReduction -= 0.1f;
    if (SkillButton* button = skillButton(2)) button->cooldownRunning = true;
    hero->vitalyzeActive = false;
  } else {
    if (SkillButton* button = skillButton(3)) button->cooldownRunning = true;
    hero->animalSpiritActive = false;
  }
  buff = nullptr;  // it leaves the tree on its own
}

void GameScene::useTelekinesis() {
  audio().playEffect("Telekinesis.wavf");
  for (FloatingIsland* island : {leftIsland, rightIsland, forwardIsland}) {
    // On a boss row only the island ahead exists.
    if (!island) continue;
    switch (island->kind) {
      case kCoinObject: {
        float gold = static_cast<float>(
            storableCoins(static_cast<float>(drawCoinBase()) * goldMultiplier * hero->telekinesisGoldMultiplier));
        int paid = storableCoins(gold + hero->telekinesisItemGold);
        runCoins = saturatingSum(runCoins, paid);
        if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
        showCoinText(textPositionAt(island), paid);
        island->removeObject();
        island->collected = true;
        break;
      }
      case kPotionObject:
        raiseCount(potionsDrinked);
        if (island->potion) hero->potionPickUp(island->potion->healthFraction, island->potion->manaFraction);
        island->removeObject();
        island->collected = true;
        break;
      case kChestObject: {
        int gold = storableCoins(2.0f * static_cast<float>(drawCoinBase()) * goldMultiplier *
                                 hero->telekinesisGoldMultiplier);
        if (curseId == kGiftChestCoins) gold = saturatingSum(gold, gold);
        int paid = storableCoins(static_cast<float>(gold) + hero->telekinesisItemGold);
        raiseCount(chestsOpened);
        runCoins = saturatingSum(runCoins, paid);
        if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
        showCoinText(textPositionAt(island), paid);
        island->removeObject();
        island->collected = true;
        break;
      }
      case kGemObject:
        runGems = saturatingSum(runGems, doubleGems ? 2 : 1);
        showGemText();
        island->removeObject();
        island->collected = true;
        break;
      default:
        break;
    }
  }
}

void GameScene::playEffectAnimation(const char* sound, const std::vector<std::string>& frames) {
  audio().playEffect(sound);
  eng::Sprite* effect = eng::Sprite::create(frames.front());
  if (!effect) return;
  eng::Size h = hero->getContentSize();
  effect->setPosition(h.width / 2, h.height / 2);
  effect->setScale(0.75f * frameSize().height / effect->getContentSize().height);
  hero->addChild(effect, 100);
  effect->runAction(eng::FrameAnimation::create(frames, 0.03));
  effect->runAction(eng::Sequence::make(eng::Delay::create(0.3), eng::RemoveSelf::create()));
}

void GameScene::createHealingAnimation() {
  static const std::vector<std::string> kFrames = {"Heal1.png", "Heal2.png", "Heal3.png", "Heal4.png", "Heal5.png",
                                                   "Heal4.png", "Heal3.png", "Heal2.png", "Heal1.png"};
  playEffectAnimation("Heal.wav", kFrames);
}

void GameScene::createBodyToMindAnimations() {
  static const std::vector<std::string> kFrames = {"Mana1.png", "Mana2.png", "Mana3.png", "Mana4.png", "Mana5.png",
                                                   "Mana4.png", "Mana3.png", "Mana2.png", "Mana1.png"};
  playEffectAnimation("BodyToMind.wav", kFrames);
}

void GameScene::showPaw() {
  eng::Sprite* paw = eng::Sprite::create("Paw.png");
  if (!paw) return;
  eng::Size h = hero->getContentSize();
  eng::Size p = paw->getContentSize();
  paw->setScale(0.5f * h.width / p.width, 0.5f * h.height / p.height);
  paw->setPosition(h.width / 2, h.height / 2);
  paw->setOpacity(0);
  hero->addChild(paw);
  paw->runAction(eng::Sequence::make(eng::FadeTo::create(0.3, 255), eng::Delay::create(0.3),
                                     eng::FadeTo::create(0.3, 0), eng::RemoveSelf::create()));
}

// ------------------------------------------------------------------------------------------------
// Input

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
