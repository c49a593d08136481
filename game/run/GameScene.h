#pragma once

#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "game/shell/GameServices.h"
#include "game/shell/StoreKeys.h"

namespace eng {
class Label;
}

namespace game {

class Hero;
class FloatingIsland;
class Bridge;
class DProgressBar;
class MoneyLabel;
class SkillButton;
class ButtonSmall;
class PauseTable;
class SettingsTable;
class GameOverTable;
class Buff;
class Monster;
class ButtonLong;
class ValueField;
class Trap;
struct RunCurseEffect;
class UpgradeLevels;
class FightEffects;
class RunHint;

// One run: the hero, the chain of islands, the HUD and the clock that drives every timed rule.
class GameScene : public eng::ColorLayer {
 public:
  // Action tags of the two pending blows of a fight.
  static constexpr int kHeroBlowTag = 30001;
  static constexpr int kMonsterBlowTag = 30002;
  static constexpr int kFullTime = 200;

  static eng::Scene* createScene();
  static GameScene* create(const GameServices& services);
  // The lifetime kills of a monster kind as the run counts them; 0 for any other number.
  int killsOf(int monsterKind) const;
  explicit GameScene(const GameServices& services) : services_(services) {}
  bool init() override;
  void update(float dt) override;
  const char* layerClassName() const override { return "GameScene"; }

  void createInitialScene();
  void setInitialAchievementVariables();
  void setAndSaveAchievementValues();
  void countTime();
  void setCanMonsterAttackToTrue();

  // The island chain.
  void createNewFloatingIslands();
  // The bridge from the current island to a side island or to the one ahead, added to the world.
  Bridge* sideBridgeTo(const FloatingIsland* island);
  Bridge* forwardBridgeTo(const FloatingIsland* island);
  void moveToFloatingIsland(FloatingIsland* target);
  // The landing, half a second after each hop.
  void performActionsDependantFromTileObeject();

  // The fight.
  void heroAttack();
  void monsterAttack();

  // Skills.
  void useHeroSkill(int skill);
  void useTelekinesis();
  void createHealingAnimation();
  void createBodyToMindAnimations();

  // Input.
  bool onTouchBegan(eng::Touch& touch);
  void onTouchMoved(eng::Touch& touch);
  void onTouchEnded(eng::Touch& touch);
  void onTouchCancelled(eng::Touch& touch);
  void onKeyPressed(eng::KeyCode key);

  SkillButton* skillButton(int skill) const { return skill >= 1 && skill <= 3 ? skillButtons[skill - 1] : nullptr; }

  // Children (owned by the tree; plain references are cleared where the node leaves it).
  // The run is laid out in a 9:16 frame, as large as fits and centred on the screen: on a 9:16
  // screen it is the screen itself; on any other the whole run stays in view and in proportion.
  // The world and the HUD are its children, and every fraction of "the screen" is one of it.
  eng::Sprite* runFrame = nullptr;
  eng::Sprite* worldLayer = nullptr;
  Hero* hero = nullptr;
  FloatingIsland* currentIsland = nullptr;
  FloatingIsland* leftIsland = nullptr;
  FloatingIsland* rightIsland = nullptr;
  FloatingIsland* forwardIsland = nullptr;
  Bridge* leftBridge = nullptr;
  Bridge* rightBridge = nullptr;
  Bridge* forwardBridge = nullptr;
  DProgressBar* healthBar = nullptr;
  DProgressBar* manaBar = nullptr;
  DProgressBar* timeBar = nullptr;
  MoneyLabel* moneyLabel = nullptr;
  eng::Label* levelLabel = nullptr;
  SkillButton* skillButtons[3] = {nullptr, nullptr, nullptr};
  ButtonSmall* pauseButton = nullptr;
  PauseTable* pauseTable = nullptr;
  SettingsTable* settingsTable = nullptr;  // open over the pause panel
  GameOverTable* gameOverTable = nullptr;
  Buff* buff = nullptr;
  // Presentation only: the fight's flashes, shakes, bursts and flying coins; the first run's hint.
  FightEffects* effects = nullptr;
  RunHint* hint = nullptr;

  // Run state.
  int level = 0;
  int runCoins = 0;
  int runGems = 0;
  float goldMultiplier = 1.0f;
  bool doubleGems = false;
  bool trapImmunity = false;
  int curseId = 0;
  int timeLeft = kFullTime;
  int moveDirection = 0;
  int monstersMet = 1;
  int monstersKilled = 0;
  float monsterAttackDelay = 0;
  bool canMonsterAttack = false;
  bool paused = false;
  bool gameOver = false;
  eng::Vec2 touchStart;
  eng::Vec2 touchLast;
  eng::Vec2 heroStartPosition;

  // Run copies of the achievement counters.
  int batsKilled = 0, skeletonsKilled = 0, eyesKilled = 0, spidersKilled = 0, warriorsKilled = 0,
      tigersKilled = 0, piratesKilled = 0, ninjasKilled = 0, captainsKilled = 0, bossKilled = 0;
  int chestsOpened = 0, potionsDrinked = 0;
  int playedWithKnight = 0, playedWithMage = 0, playedWithWarrior = 0;
  int steppedOnTilesCount = 0, skillsUsed = 0;

 private:
  // The run's services, given when it is made.
  eng::ProgressStore& store() const { return services_.store(); }
  eng::AudioPlayer& audio() const { return services_.audio(); }
  eng::AdService& ads() const { return services_.ads(); }
  long randomBelow(long modulo) const { return services_.randomBelow(modulo); }
  UpgradeLevels upgrades() const;

  void runEndOfRun();
  void advanceBuff(bool vitalyze);
  void burnOnLava();
  int drawCoinBase();
  // The purse: coins and gems paid in the run, with the counter and the floating texts.
  void payCoins(int gold, eng::Vec2 textAt);
  void payGem();
  int islandGold(int kind, float goldFactor);
  void gatherIslandObject(FloatingIsland* island, bool byTelekinesis);
  void landOnTrap(const Trap* trap);
  // The monster's next blow: its delay drawn around the monster's own, built and not yet started.
  eng::Action* monsterBlow(const Monster* monster);
  void scheduleMonsterBlow(const Monster* monster);
  void startCooldown(int skill);
  // What the day's curse or gift does to the run's own rules.
  const RunCurseEffect& dayModifier() const;
  int* killCounterOf(int monsterKind);
  void killMonster(bool byDeflect);
  void showCoinText(eng::Vec2 at, int amount);
  void showGemText();
  eng::Vec2 textPositionAt(const eng::Node* node) const;
  void payLuckyMagic(int skill);
  // The nine active skills, one each (the table in GameSceneSkills.cpp says whose).
  void useBountyStrike();
  void useVitalyze();
  void useDeflect();
  void useFireBlast();
  void useHeal();
  void useTelekinesisSkill();
  void useHealingSlash();
  void useBodyToMind();
  void useAnimalSpirit();
  void replaceBuff(int buffKind);
  void clearIslandReference(FloatingIsland* island);
  void sinkIsland(FloatingIsland*& island);
  void removeBridge(Bridge*& bridge);
  void showFireBall();
  void showPaw();
  void playEffectAnimation(const char* sound, const std::vector<std::string>& frames);
  void hopTo(FloatingIsland* island, int direction);
  // The cases of a touch that ends, in the order they are asked.
  // The coins on the islands spin only while the run goes on: under the pause panel and after the
  // end they hold their frame (a paused run shows a still world), and spin on from it on resume.
  void keepCoinsStill(bool still);
  void touchPauseButton();
  void touchPausePanel(eng::Vec2 p);
  void touchSettingsPanel(eng::Vec2 p);
  void touchGameOverPanel(eng::Vec2 p);
  bool doubleReward(ButtonLong* button, StoreKey balance, int& amount, ValueField* field);
  bool touchSkillButton(eng::Vec2 inFrame);
  void tapIsland(eng::Vec2 p);
  void pressAt(eng::Vec2 screenPoint);
  eng::Vec2 screenCentreOf(const eng::Node* node) const;
  eng::Size frameSize() const;
  int buffRemainingWithoutIcon = 0;
  GameServices services_;
};

}  // namespace game
