// The fight: the hero's and the monster's blows and the kill.

#include "game/run/GameSceneShared.h"

#include <cmath>
#include <string>
#include <vector>
#include "engine/Action.h"
#include "engine/Sprite.h"
#include "game/combatants/Hero.h"
#include "game/hud/MoneyLabel.h"
#include "game/hud/SkillButton.h"
#include "game/run/FightEffects.h"
#include "game/run/FloatingIsland.h"

namespace game {

using namespace runscene;

namespace {

// The critical roll reads one draw in hundredths of a percent, so that every step of the chance
// counts: the draw's last two decimal digits are the whole percent (what a roll of 100 reads), the
// two before them the hundredths. A chance in whole percents picks the same draws as a roll of 100.
bool isCriticalDraw(long draw, float chance) {
  // A draw of 1234567 gives 67 * 100 + 45 = 6745.
  const long roll = draw % 100 * 100 + draw / 100 % 100;  // 0 to 9999
  // The chance is a fraction of one: 0.05 becomes 500, so rolls 0 to 499 are critical. Rounding
  // keeps a float just under a whole step from losing that step.
  return roll < std::lround(static_cast<double>(chance) * 10000);
}

}  // namespace

int GameScene::killsOf(int monsterKind) const {
  // The kind indexes the counter table directly, so the range is checked first.
  if (monsterKind < 0 || monsterKind > kBossKind) return 0;
  return this->*kKillCounters[monsterKind].copy;
}

int* GameScene::killCounterOf(int monsterKind) {
  if (monsterKind < 0 || monsterKind > kBossKind) return nullptr;
  return &(this->*kKillCounters[monsterKind].copy);
}

// Each blow schedules the next one, so the chain lives until a call returns early: the hero is
// dead, no monster stands here, or the kills have caught up with the monsters met. While the run
// is paused a blow does nothing but still schedules its successor.
void GameScene::heroAttack() {
  if (hero->isDead || monstersKilled >= monstersMet) return;
  Monster* monster = currentIsland ? currentIsland->monster : nullptr;
  if (!monster) return;

  if (!paused) {
    float f = static_cast<float>(randomBelow(40) + 80) / 100;
    float d = hero->damage * f;
    bool critical = isCriticalDraw(services_.random().next(), hero->criticalChance);
    if (critical) d = d * hero->criticalMultiplier;
    d = d * f;
    if (hero->heroType == kWarrior && hero->health <= 0.25f * hero->maxHealth) d = d * 1.25f;

    // One blow spends at most one pending skill, tested in this order; another that is pending
    // stays set for a later blow. The cooldown starts here, when the skill is spent.
    if (hero->fireBlastPending) {
      d = d * hero->fireBlastMultiplier + hero->fireBlastBonusDamage;
      hero->fireBlastPending = false;
      startCooldown(1);
      payLuckyMagic(1);
      audio().playEffect("FireBall.wav");
      showFireBall();
    } else if (hero->healingSlashPending) {
      audio().playEffect("Attack.wav");
      startCooldown(1);
      hero->healingSlashPending = false;
      createHealingAnimation();
      // The heal takes its share of the damage as it stands now, before the bonuses further down
      // are added.
      hero->heal(d * hero->healingSlashFraction);
    } else if (hero->bountyStrikePending) {
      d = d * hero->bountyStrikeMultiplier;
      startCooldown(1);
      hero->bountyStrikePending = false;
      audio().playEffect("Attack.wav");
      audio().playEffect("Luck.wav");
      hero->performAttackAnimations();
      // The coins likewise come from the damage before the later bonuses: with a gold multiplier
      // of 2, a blow of 30 at this point pays for 60.
      int gold = storableCoins(goldMultiplier * d);
      payCoins(gold, textPositionAt(hero));
    } else {
      audio().playEffect("Attack.wav");
      hero->performAttackAnimations();
    }

    // This flat bonus comes after the skill multipliers, so they don't enlarge it, but the factors
    // below do: 100 plus a bonus of 20 becomes 150 with the high-health factor of 1.25.
    if (monster->monsterKind == kBossKind && hero->vitalyzeActive) d += hero->vitalyzeBossBonus;
    if (hero->highHealthDamageBonus && hero->health > 0.75f * hero->maxHealth) d = d * 1.25f;
    if (hero->heroType == kWarrior) {
      if (hero->health < hero->frenzyThreshold) d = d * hero->frenzyMultiplier;
      if (hero->animalSpiritActive) hero->heal(hero->wolfHealOnHit);
      // killMonster sets this flag after a warrior's kill, so the extra quarter goes to one blow
      // only, the first of the next fight.
      if (hero->angerPending) {
        d = d * 1.25f;
        hero->angerPending = false;
      }
      // The monster's health is read before this blow is dealt, so the blow that takes it below
      // half doesn't get the bonus itself.
      if (hero->killingSlash && monster->health < 0.5f * monster->maxHealth) d = d * 1.25f;
    }
    monster->dealDamage(d);
    hero->gainMana(hero->manaOnHit);
    hero->heal(hero->healthOnHit);
    monster->createInGameTextLabel(std::to_string(saturatingInt(d)), critical ? kYellow : kWhite);
    if (effects) effects->monsterStruck(monster, critical);
  }

  // A monster found dead during a pause is not settled yet; the chain keeps running and a later
  // blow outside the pause does it. After the kill no further blow is scheduled.
  if (monster->isDead && !paused) {
    killMonster(false);
    return;
  }
  long t = randomBelow(100);
  // The factor runs from 0.9 to 1.098, so an attack delay of 2 seconds becomes 1.8 to about 2.2.
  double g = 0.9 + t * 0.2 / 100;
  bool wolf = hero->heroType == kWarrior && hero->animalSpiritActive;
  double delay = g * (wolf ? hero->wolfAttackDelay : hero->attackDelay);
  eng::Action* next =
      eng::Sequence::make(eng::Delay::create(delay), eng::CallBack::create([this] { heroAttack(); }));
  // The tag lets killMonster cancel this pending blow when a deflect ends the fight first.
  next->setTag(kHeroBlowTag);
  runAction(next);
}

// Settles a kill by either side: stops the pending blows, counts and pays it, then opens the way
// onward. A deflect kill pays coins and the day's gifts, but no boss gem, no anger and no bounty
// bonus.
void GameScene::killMonster(bool byDeflect) {
  Monster* monster = currentIsland->monster;
  stopActionByTag(kMonsterBlowTag);
  if (byDeflect) stopActionByTag(kHeroBlowTag);
  if (int* counter = killCounterOf(monster->monsterKind)) raiseCount(*counter);
  if (effects) effects->monsterFell(monster);
  double bounty = 1.0;
  if (!byDeflect) {
    if (monster->monsterKind == kBossKind) {
      payGem();
      audio().playEffect("Gem.wav");
    }
    if (hero->heroType == kWarrior && hero->angerEnabled) hero->angerPending = true;
    stopActionByTag(kHeroBlowTag);
    bounty = upgrades().owned(Upgrade::BountyHunter) ? 1.5 : 1.0;
  }
  float base = static_cast<float>(drawCoinBase()) * goldMultiplier;
  // The sum is made whole here and again after the day's factor: a base of 10 with the 1.5 bounty
  // gives 15, and a factor of 2 then makes 30.
  int gold = storableCoins(static_cast<double>(base) * bounty);
  if (dayModifier().killCoinsFactor != 1) gold = storableCoins(gold * dayModifier().killCoinsFactor);
  payCoins(gold, textPositionAt(hero));
  hero->heal(dayModifier().killHealthShareOfMaxHealth * hero->maxHealth);
  hero->gainMana(dayModifier().killMana);
  // With this count level with monstersMet, both attack methods return at once, which ends the
  // fight for any blow still to come.
  ++monstersKilled;
  hero->canMove = true;
  currentIsland->removeObject();
  // The next row is built only now, so the hero has nowhere to hop while the monster lives.
  createNewFloatingIslands();
}

void GameScene::monsterAttack() {
  Monster* monster = currentIsland && currentIsland->kind == kMonsterObject ? currentIsland->monster : nullptr;
  // canMonsterAttack is cleared by each hop and set again after the last drawn monster delay plus
  // 0.05 seconds, so a blow left over from the previous island does no harm on the new one.
  if (monstersKilled >= monstersMet || !monster || monster->isDead || hero->isDead || hero->canMove ||
      !canMonsterAttack)
    return;

  if (hero->deflectPending && !paused) {
    audio().playEffect("Attack.wav");
    audio().playEffect("Shield.wav");
    startCooldown(3);
    hero->deflectPending = false;
    monster->performAttackAnimations();
    // The monster takes its own damage plus the bonus, cut to a whole number: 12.6 and 5 make 17.
    // The hero loses nothing on this blow.
    monster->dealDamage(static_cast<float>(static_cast<int>(monster->damage + hero->deflectBonusDamage)));
    if (effects) effects->monsterStruck(monster, false);
    // The monster still draws and schedules its next blow after a deflect kill: the delay it
    // leaves is the one the next hop waits for, and the blow itself finds no fight and returns.
    if (monster->isDead) killMonster(true);
  } else if (!paused) {
    audio().playEffect("Attack.wav");
    monster->performAttackAnimations();
    hero->dealDamage(monster->damage, false);
    services_.vibrate(kHeroHitBuzzMs);
    if (effects) effects->heroStruck(monster);
    if ((monster->monsterKind == kSpiderKind || dayModifier().everyBlowPoisons) && hero->canBePoisoned) {
      if (hero->poisonTicks == 0) audio().playEffect("SpiderPoison.wav");
      // A new bite resets the count to 20 and doesn't add to what is left; the sound above plays
      // only when no poison was running.
      hero->poisonTicks = 20;
      hero->setColor(kPoisonGreen);
    }
  }

  // This also runs during a pause, so the monster's chain is still alive when the run resumes.
  if (!hero->isDead) scheduleMonsterBlow(monster);
}

void GameScene::showFireBall() {
  Monster* monster = currentIsland ? currentIsland->monster : nullptr;
  if (!monster) return;
  eng::Sprite* ball = eng::Sprite::create("FireBall0.png");
  if (!ball) return;
  eng::Size m = monster->getContentSize();
  ball->setPosition(m.width / 2, m.height / 2);
  float share = monster->monsterKind == kBossKind ? 0.25f : 0.5f;
  // The scale brings the picture to a share of the frame's height: a ball 200 high in a frame of
  // 1000 gets 2.5 for a share of 0.5.
  ball->setScale(frameSize().height / ball->getContentSize().height * share);
  monster->addChild(ball, 100);
  std::vector<std::string> frames;
  for (int i = 1; i <= 15; ++i) frames.push_back("FireBall" + std::to_string(i) + ".png");
  ball->runAction(eng::FrameAnimation::create(frames, 0.02));
  // Fifteen frames of 0.02 seconds last 0.30, so the sprite leaves just after the last one has
  // been shown.
  ball->runAction(eng::Sequence::make(eng::Delay::create(0.32), eng::RemoveSelf::create()));
}

}  // namespace game
