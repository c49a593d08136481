// The skills: what each of the three heroes' three skills does in the run.

#include "game/run/GameSceneShared.h"

#include <string>
#include <vector>
#include "engine/Action.h"
#include "engine/Sprite.h"
#include "game/combatants/Hero.h"
#include "game/hud/Buff.h"
#include "game/hud/MoneyLabel.h"
#include "game/hud/SkillButton.h"
#include "game/run/FloatingIsland.h"
#include "game/run/Potion.h"

namespace game {

using namespace runscene;

void GameScene::startCooldown(int skill) {
  if (SkillButton* button = skillButton(skill)) button->cooldownRunning = true;
}

void GameScene::payLuckyMagic(int skill) {
  if (!hero->luckyMagic) return;
  float cost = hero->skillManaCost[skill - 1];
  // The counter on the HUD catches up at the next coin event that refreshes it.
  runCoins = storableCoins(static_cast<float>(runCoins) + cost);
  showCoinText(textPositionAt(hero), storableCoins(cost));
}

void GameScene::useHeroSkill(int skill) {
  // What each hero's skills 1 to 3 do when cast; the costs are the skill catalogue's.
  struct SkillEffect {
    int heroType;
    int skill;
    void (GameScene::*use)();
  };
  static constexpr SkillEffect kSkillEffects[] = {
      {kKnight, 1, &GameScene::useBountyStrike},  {kKnight, 2, &GameScene::useVitalyze},
      {kKnight, 3, &GameScene::useDeflect},       {kMage, 1, &GameScene::useFireBlast},
      {kMage, 2, &GameScene::useHeal},            {kMage, 3, &GameScene::useTelekinesisSkill},
      {kWarrior, 1, &GameScene::useHealingSlash}, {kWarrior, 2, &GameScene::useBodyToMind},
      {kWarrior, 3, &GameScene::useAnimalSpirit},
  };
  raiseCount(skillsUsed);
  for (const SkillEffect& effect : kSkillEffects)
    if (effect.heroType == hero->heroType && effect.skill == skill) (this->*effect.use)();
  // Nature magic: every cast of the Mage's restores a little health.
  if (hero->heroType == kMage) {
    hero->heal(hero->healthOnCast);
  }
}

void GameScene::replaceBuff(int buffKind) {
  while (eng::Node* old = runFrame->getChildByName("BUFF")) old->removeFromParent();
  buff = Buff::create(runFrame, buffKind);
  if (buff) runFrame->addChild(buff, kHudZ);
  buffRemainingWithoutIcon = Buff::kDuration;
}

void GameScene::useBountyStrike() { hero->bountyStrikePending = true; }

void GameScene::useVitalyze() {
  hero->heal(hero->maxHealth * hero->vitalyzeHealFraction);
  hero->vitalyzeActive = true;
  replaceBuff(1);
  hero->damageReduction += 0.1f;
  createHealingAnimation();
}

void GameScene::useDeflect() { hero->deflectPending = true; }

void GameScene::useFireBlast() { hero->fireBlastPending = true; }

void GameScene::useHeal() {
  startCooldown(2);
  hero->heal(hero->maxHealth * hero->healFraction + hero->healBonus);
  createHealingAnimation();
  payLuckyMagic(2);
}

void GameScene::useTelekinesisSkill() { hero->telekinesisPending = true; }

void GameScene::useHealingSlash() { hero->healingSlashPending = true; }

void GameScene::useBodyToMind() {
  startCooldown(2);
  hero->gainMana(hero->bodyToMindMana);
  if (hero->goldEssenceFraction > 0) {
    int gold = storableCoins(0.2 * hero->maxHealth * hero->goldEssenceFraction);
    payCoins(gold, textPositionAt(hero));
  }
  createBodyToMindAnimations();
}

void GameScene::useAnimalSpirit() {
  audio().playEffect("Wolf.wav");
  showPaw();
  hero->animalSpiritActive = true;
  replaceBuff(2);
}

void GameScene::advanceBuff(bool vitalyze) {
  // The icon runs its own timer and fades out when it ends; without an icon the run counts alone.
  const bool ended = buff ? buff->advanceTimer() : (buffRemainingWithoutIcon -= Buff::kTickUnits) <= 0;
  if (!ended) return;
  if (vitalyze) {
    hero->damageReduction -= 0.1f;
    startCooldown(2);
    hero->vitalyzeActive = false;
  } else {
    startCooldown(3);
    hero->animalSpiritActive = false;
  }
  buff = nullptr;  // it leaves the tree on its own
}

void GameScene::useTelekinesis() {
  audio().playEffect("Telekinesis.wavf");
  for (FloatingIsland* island : {leftIsland, rightIsland, forwardIsland}) {
    // On a boss row only the island ahead exists; monsters and traps stay where they are.
    if (!island) continue;
    const int kind = island->kind;
    if (kind != kCoinObject && kind != kPotionObject && kind != kChestObject && kind != kGemObject) continue;
    gatherIslandObject(island, true);
    island->removeObject();
    island->collected = true;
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

}  // namespace game
