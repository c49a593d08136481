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

// Only raises the flag; the button counts its own cooldown down. A skill without a button is
// passed over.
void GameScene::startCooldown(int skill) {
  if (SkillButton* button = skillButton(skill)) button->cooldownRunning = true;
}

// Hands the skill's mana cost back as coins when the hero has lucky magic. Skills are numbered
// from 1 and the cost array from 0, so skill 2 reads entry 1.
void GameScene::payLuckyMagic(int skill) {
  if (!hero->luckyMagic) return;
  float cost = hero->skillManaCost[skill - 1];
  // The counter on the HUD catches up at the next coin event that refreshes it.
  runCoins = storableCoins(static_cast<float>(runCoins) + cost);
  showCoinText(textPositionAt(hero), storableCoins(cost));
}

// Some skills act here at once, while others only raise a pending flag that is acted on later. The
// mana or health price is not taken here, so a caller has to settle it separately.
void GameScene::useHeroSkill(int skill) {
  raiseCount(skillsUsed);
  // Clears every icon named BUFF first, so that two buffs never show together. When the new icon
  // cannot be built, buff stays null and advanceBuff falls back on the plain counter set here.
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
        // The heal may overshoot, and adjustValues cuts it back: at 95 of 100 with a fraction of
        // 0.1, health goes to 105 and then to 100.
        hero->health += hero->maxHealth * hero->vitalyzeHealFraction;
        hero->adjustValues();
        hero->vitalyzeActive = true;
        replaceBuff(1);
        // advanceBuff takes off the same 0.1 when the buff ends; the two numbers must stay equal
        // or the reduction would drift.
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
        // The heal is over at once, so its cooldown starts here, unlike that of a buff, which
        // starts when the buff ends.
        startCooldown(2);
        hero->health += hero->maxHealth * hero->healFraction + hero->healBonus;
        hero->adjustValues();
        createHealingAnimation();
        payLuckyMagic(2);
      } else if (skill == 3) {
        hero->telekinesisPending = true;
      }
      // Applies to all three mage skills, including those that have only been made pending.
      hero->health += hero->healthOnCast;
      hero->adjustValues();
      break;
    case kWarrior:
      if (skill == 1) {
        hero->healingSlashPending = true;
      } else if (skill == 2) {
        startCooldown(2);
        hero->mana += hero->bodyToMindMana;
        hero->adjustValues();
        if (hero->goldEssenceFraction > 0) {
          // A fifth of maximum health times the essence fraction: 100 health at 0.5 gives 10
          // coins.
          int gold = storableCoins(0.2 * hero->maxHealth * hero->goldEssenceFraction);
          payCoins(gold, textPositionAt(hero));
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

// Advances the running buff by one tick and undoes it at the end. The flag must name the buff that
// is running, true for vitalyze and false for animal spirit, since it decides what is undone and
// which skill cools down.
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
    // Monsters and traps must be skipped before the lines below, which would otherwise clear them
    // and mark their islands as collected.
    if (kind != kCoinObject && kind != kPotionObject && kind != kChestObject && kind != kGemObject) continue;
    gatherIslandObject(island, true);
    island->removeObject();
    // Set after gathering, so a later landing on this island does not pay a second time.
    island->collected = true;
  }
}

// The frame list must not be empty, because its first entry builds the sprite. The sound plays
// even when that picture is missing.
void GameScene::playEffectAnimation(const char* sound, const std::vector<std::string>& frames) {
  audio().playEffect(sound);
  eng::Sprite* effect = eng::Sprite::create(frames.front());
  if (!effect) return;
  eng::Size h = hero->getContentSize();
  effect->setPosition(h.width / 2, h.height / 2);
  effect->setScale(0.75f * frameSize().height / effect->getContentSize().height);
  hero->addChild(effect, 100);
  effect->runAction(eng::FrameAnimation::create(frames, 0.03));
  // Nine frames of 0.03 s last 0.27 s, so removal at 0.3 s comes just after the last one. A longer
  // list would need a longer delay.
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
  // Width and height are scaled separately, so the paw fills half the hero's size each way
  // whatever the picture's proportions.
  paw->setScale(0.5f * h.width / p.width, 0.5f * h.height / p.height);
  paw->setPosition(h.width / 2, h.height / 2);
  // Starts invisible because the first action fades it in; the whole show lasts 0.9 s.
  paw->setOpacity(0);
  hero->addChild(paw);
  paw->runAction(eng::Sequence::make(eng::FadeTo::create(0.3, 255), eng::Delay::create(0.3),
                                     eng::FadeTo::create(0.3, 0), eng::RemoveSelf::create()));
}

}  // namespace game
