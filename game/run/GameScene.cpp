// The run scene: building the run, its counters, and the per-frame camera.

#include "game/run/GameSceneShared.h"

#include <algorithm>
#include <cmath>
#include "engine/Director.h"
#include "engine/Label.h"
#include "game/combatants/Hero.h"
#include "game/hud/DProgressBar.h"
#include "game/hud/MoneyLabel.h"
#include "game/hud/RunHint.h"
#include "game/hud/SkillButton.h"
#include "game/run/FightEffects.h"
#include "game/run/FloatingIsland.h"
#include "game/widgets/ButtonSmall.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SceneInput.h"

namespace game {

using namespace runscene;

namespace {

// The largest 9:16 (width : height) frame that fits on the screen.
eng::Size frameFitting(eng::Size screen) {
  // One side always stays that of the screen. A 1080 by 2400 screen gives 1080 by 1920, bars above
  // and below; 1600 by 900 gives 506.25 by 900, bars at the sides.
  return eng::Size(std::min(screen.width, screen.height * 9 / 16), std::min(screen.height, screen.width * 16 / 9));
}

}  // namespace

eng::Scene* GameScene::createScene() { return createSceneWithLayer<GameScene>(); }

GameScene* GameScene::create(const GameServices& services) {
  GameScene* scene = new (std::nothrow) GameScene(services);
  if (!scene) return nullptr;
  return eng::autoreleaseIfInitialised(scene, scene->init());
}

UpgradeLevels GameScene::upgrades() const { return UpgradeLevels(store()); }

// The order matters: the upgrades give the level the first islands are built with, the frames must
// exist before anything is placed in them, and the counters and effects come after the hero and
// the frame they read.
bool GameScene::init() {
  if (!initWithColor(kSceneBackground)) return false;
  reportUpgradesAboveCap(store());
  // This is the row number of the first islands, so a run can start above row 0. At a nonzero
  // multiple of 100 all three islands around the start hold monsters.
  level = saturatingSum(0, static_cast<int64_t>(upgrades().value(Upgrade::Adventurer)));
  doubleGems = upgrades().owned(Upgrade::DiamondExplorer);
  trapImmunity = upgrades().owned(Upgrade::TrapDetector);

  eng::TouchListener* listener = eng::TouchListener::create();
  listener->swallowTouches = true;
  // The callbacks hold a bare pointer to the scene, so the listeners must not outlive it.
  listener->onTouchBegan = [this](eng::Touch& t) { return onTouchBegan(t); };
  listener->onTouchMoved = [this](eng::Touch& t) { onTouchMoved(t); };
  listener->onTouchEnded = [this](eng::Touch& t) { onTouchEnded(t); };
  listener->onTouchCancelled = [this](eng::Touch& t) { onTouchCancelled(t); };
  eng::KeyListener* keys = eng::KeyListener::create();
  keys->onKeyPressed = [this](eng::KeyCode key) { onKeyPressed(key); };
  addSceneListeners(this, listener, keys);

  eng::Size screen = getContentSize();
  eng::Size size = frameFitting(screen);
  runFrame = eng::Sprite::create();
  runFrame->setContentSize(size);
  runFrame->setOpacity(0);  // only a frame, never drawn itself
  runFrame->setAnchorPoint(eng::Vec2(0, 0));
  // Whole pixels, so that the pixel art stays sharp.
  runFrame->setPosition(std::floor((screen.width - size.width) / 2), std::floor((screen.height - size.height) / 2));
  addChild(runFrame, kWorldZ);

  // The world gets a node of its own inside the frame, so the camera can slide it while the bars
  // and buttons, children of the frame, stay put.
  worldLayer = eng::Sprite::create();
  worldLayer->setContentSize(size);
  worldLayer->setOpacity(0);  // a frame for the world, never drawn itself
  worldLayer->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
  worldLayer->setPosition(size.width / 2, size.height / 2);
  runFrame->addChild(worldLayer, kWorldZ);

  goldMultiplier = static_cast<float>(upgrades().value(Upgrade::TreasureHunter));
  createInitialScene();
  // The builder returns nothing; a null hero is its sign of failure, also when the start island
  // could not be made. Past this check the code uses hero without testing it.
  if (!hero) {
    eng::logLine("GameScene: the hero of type %d cannot be built",
                 store().getInteger(storeKey(StoreKey::SelectedHero), 0));
    return false;
  }
  setInitialAchievementVariables();
  effects = FightEffects::create(this, services_);
  if (effects) runFrame->addChild(effects, kEffectsZ);
  hint = RunHint::createForFirstRun(runFrame, store());
  if (hint) runFrame->addChild(hint, kHudZ);
  // Comes last because the frame update reads the hero and the world layer unchecked.
  scheduleUpdate();
  return true;
}

const RunCurseEffect& GameScene::dayModifier() const { return curseEntry(curseId).run; }

// Islands and hero are measured against the run frame but added to the world layer. That works
// because both have the same size, so a position worked out for one holds in the other.
void GameScene::createInitialScene() {
  eng::Size size = frameSize();
  float W = size.width, H = size.height;

  leftIsland = FloatingIsland::create(runFrame, -1, 0, level, false, services_);
  currentIsland = FloatingIsland::create(runFrame, 0, 0, level, true, services_);
  rightIsland = FloatingIsland::create(runFrame, 1, 0, level, false, services_);
  forwardIsland = FloatingIsland::create(runFrame, 0, 1, level, false, services_);
  if (!currentIsland) return;
  if (leftIsland) worldLayer->addChild(leftIsland, kIslandZ);
  worldLayer->addChild(currentIsland, kIslandZ);
  if (rightIsland) worldLayer->addChild(rightIsland, kIslandZ);
  if (forwardIsland) worldLayer->addChild(forwardIsland, kForwardIslandZ);
  eng::Vec2 c = currentIsland->getPosition();
  if (leftIsland) leftBridge = sideBridgeTo(leftIsland);
  if (rightIsland) rightBridge = sideBridgeTo(rightIsland);
  if (forwardIsland) forwardBridge = forwardBridgeTo(forwardIsland);

  hero = Hero::create(runFrame, store().getInteger(storeKey(StoreKey::SelectedHero), 0), services_);
  if (!hero) return;
  hero->setPosition(c.x, c.y + 0.05f * W);
  worldLayer->addChild(hero, kHeroZ);

  // The bars start from the hero's own values, so the hero has to exist first.
  healthBar = DProgressBar::create(runFrame, 1, hero->maxHealth, hero->health, eng::Vec2(0.25f * W, 0.958f * H));
  manaBar = DProgressBar::create(runFrame, 2, hero->maxMana, hero->mana, eng::Vec2(0.25f * W, 0.886f * H));
  timeBar = DProgressBar::create(runFrame, 3, kFullTime, kFullTime, eng::Vec2(0.5f * W, 0.06f * H));
  moneyLabel = MoneyLabel::create(runFrame);
  for (eng::Node* node : {static_cast<eng::Node*>(healthBar), static_cast<eng::Node*>(manaBar),
                          static_cast<eng::Node*>(timeBar), static_cast<eng::Node*>(moneyLabel)})
    if (node) runFrame->addChild(node, kBarZ);

  // The camera's fixed reference, taken once. Changing it later would shift the whole picture.
  heroStartPosition = hero->getPosition();

  levelLabel = eng::Label::createWithTTF(std::to_string(level), "fonts/pixel.ttf", H / 24);
  if (levelLabel) {
    levelLabel->setPosition(0.5f * W, 0.825f * H);
    levelLabel->setOpacity(150);
    runFrame->addChild(levelLabel, kHudZ);
  }

  const float buttonX[3] = {0.25f, 0.5f, 0.75f};
  // Skills are numbered from 1 for the button but indexed from 0 in the cost arrays. The costs
  // lose any fraction on the way to the button.
  for (int i = 0; i < 3; ++i)
    skillButtons[i] = SkillButton::create(runFrame, eng::Vec2(buttonX[i] * W, 0.18f * H), hero->heroType, i + 1,
                                          static_cast<int>(hero->skillManaCost[i]),
                                          static_cast<int>(hero->skillHealthCost[i]));
  if (skillButtons[0]) {
    // One scale, taken from the first button, serves all three. It makes that button 0.091 of the
    // frame's height, or 145.6 on a frame 1600 high.
    float scale = 0.13f * 0.7f * H / skillButtons[0]->getContentSize().height;
    for (SkillButton* button : skillButtons)
      if (button) {
        button->setScale(scale);
        runFrame->addChild(button, kHudZ);
      }
  }

  pauseButton = ButtonSmall::create(runFrame, eng::Vec2(0.9f * W, 0.88f * H), "Pause.png");
  if (pauseButton) runFrame->addChild(pauseButton, kHudZ);

  // dayModifier looks the curse up by this number at each call, so it must be set before anyone
  // asks.
  curseId = store().getInteger(storeKey(StoreKey::CurseID), 0);
  schedule([this](float) { countTime(); }, 0.02, "countTime");
}

// The run works on copies of the stored counters. Loading comes before the hero's count is raised,
// so that a loaded value cannot overwrite the raise; calling this again mid-run would reload the
// copies and lose what they had gained.
void GameScene::setInitialAchievementVariables() {
  for (const CounterCopy& counter : kKillCounters) this->*counter.copy = store().getInteger(storeKey(counter.key), 0);
  for (const CounterCopy& counter : kOtherCounters) this->*counter.copy = store().getInteger(storeKey(counter.key), 0);
  if (hero->heroType == kKnight) raiseCount(playedWithKnight);
  if (hero->heroType == kMage) raiseCount(playedWithMage);
  if (hero->heroType == kWarrior) raiseCount(playedWithWarrior);
}

// The counters replace their stored values, since the copies started from them, but coins and gems
// are added to the stored totals. With 500 stored and 40 won the total becomes 540, and a second
// call with runCoins unchanged would add the 40 again.
void GameScene::setAndSaveAchievementValues() {
  for (const CounterCopy& counter : kKillCounters) store().setInteger(storeKey(counter.key), this->*counter.copy);
  const std::string& moneys = storeKey(StoreKey::MoneysCollected);
  store().setInteger(moneys, saturatingSum(store().getInteger(moneys, 0), runCoins));
  const std::string& gems = storeKey(StoreKey::GemsCollected);
  store().setInteger(gems, saturatingSum(store().getInteger(gems, 0), runGems));
  for (const CounterCopy& counter : kOtherCounters) store().setInteger(storeKey(counter.key), this->*counter.copy);
  store().flush();
}

// With the world anchored at its centre, the hero's own position cancels out and it is drawn at
// twice the start minus half the frame. On a 900 by 1600 frame the start is (450, 765), so the
// hero stays at (450, 730) wherever it walks. The position is rewritten on each update, which
// leaves the shake of FightEffects alone because that uses draw offsets.
void GameScene::update(float /*dt*/) {
  if (healthBar) healthBar->updateValue(hero->health, hero->maxHealth);
  if (manaBar) manaBar->updateValue(hero->mana, hero->maxMana);
  // The camera: the world slides opposite to the hero, which keeps its place on the screen.
  worldLayer->setPosition(heroStartPosition * 2 - hero->getPosition());
}

}  // namespace game
