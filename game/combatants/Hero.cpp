/*
 * Creates a hero sprite, works out its stats from stored upgrades, hero type and curse, and then
 * runs its health and mana. Creation loads the picture, sets the stats and schedules a tick once a
 * second. The tick, hits and potions all change the two pools and then call adjustValues, which
 * caps them and decides death. Damage also shows a floating number, and death starts a fade that
 * leaves the node in place.
 */
#include "game/combatants/Hero.h"

#include <cstdio>
#include <new>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "game/hub/SkillCatalogue.h"
#include "game/hub/UpgradeCatalogue.h"
#include "game/progression/CurseCatalogue.h"
#include "game/shell/StoreKeys.h"
#include "game/hud/InGameText.h"

namespace game {

namespace {

constexpr const char* kFont = "fonts/pixel.ttf";
constexpr double kRegenerationIntervalSeconds = 1.0;
constexpr const char* kRegenerationKey = "regenerationAndDegeneration";

// Non-negative draws give 0 to modulo - 1. A hit uses one draw for its strength and then one for
// its label's drift, an order that scripted draws depend on.
long randomBelow(long modulo) { return eng::Director::current()->random().next() % modulo; }

}  // namespace

// setStats reads upgrades through this pointer, so a current Director must exist before a hero is
// constructed.
Hero::Hero() { progressStore = &eng::Director::current()->store(); }

Hero* Hero::create(eng::Node* layer, int heroType) {
  Hero* hero = new (std::nothrow) Hero();
  if (!hero) return nullptr;
  hero->sceneLayer = layer;
  // Must be set before getImageName, which picks the picture by type.
  hero->heroType = heroType;
  const std::string image = hero->getImageName();
  if (!eng::autoreleaseIfInitialised(hero, layer && !image.empty() && hero->initWithFile(image))) {
    // A missing picture is named once by the texture cache.
    eng::logLine("Hero: no hero of type %d (no picture)", heroType);
    return nullptr;
  }
  const float imageHeight = hero->getContentSize().height;
  // Makes the hero 5.5% of the layer's height whatever the picture size: a layer of 1000 and a
  // picture of 50 give a scale of 1.1.
  hero->setScale(0.055f * layer->getContentSize().height / imageHeight);
  hero->setStats();
  hero->schedule([hero](float) { hero->regenerationAndDegeneration(); }, kRegenerationIntervalSeconds,
                 kRegenerationKey);
  return hero;
}

std::string Hero::getImageName() const {
  return heroPictureFile(heroType);
}

int Hero::upgradeLevel(int tab, int item) const {
  return usableUpgradeLevel(*progressStore, tab, item);
}

// The order matters: shared base values, then the type's own, then the curse on the finished
// numbers, and last the full pools.
void Hero::setStats() {
  curseId = progressStore->getInteger(storeKey(StoreKey::CurseID), 0);

  // Level 5 of this upgrade gives 100 + 50 = 150 health.
  maxHealth = 100 + 10 * upgradeLevel(0, 1);
  maxMana = 100 + upgradeLevel(0, 6);
  damage = 10 + upgradeLevel(0, 2);
  healthOnHit = upgradeLevel(0, 7);
  criticalChance = 0.02 + 0.002 * upgradeLevel(0, 5);
  criticalMultiplier = 2 + 0.05 * upgradeLevel(0, 3);
  attackDelay = 1 - 0.005 * upgradeLevel(0, 10);
  // Cleared because the type setups below assign just some of these, and applyCurse adds to two of
  // them.
  healthRegeneration = 0;
  vitalyzeBossBonus = 0;
  damageReduction = 0;
  manaRegeneration = 0;

  switch (heroType) {
    case kKnight: setKnightStats(); break;
    case kMage: setMageStats(); break;
    case kWarrior: setWarriorStats(); break;
    default: break;
  }

  if (upgradeLevel(4, 5) == 1) canBePoisoned = false;

  applyCurse();

  // Filled after the curse, so the hero starts at the cursed maximum.
  health = maxHealth;
  mana = maxMana;
  logStats();
}

void Hero::setKnightStats() {
  // Entries follow skill order. Level 3 of upgrade (1, 7) lowers the first cost from 15 to 12.
  skillManaCost = {static_cast<float>(15 - upgradeLevel(1, 7)), 10, static_cast<float>(20 - upgradeLevel(1, 9))};
  skillHealthCost = {0, 0, 0};
  vitalyzeHealFraction = 0.1 + 0.01 * upgradeLevel(1, 8);
  // The share that dealDamage takes off a knight's hits other than poison: level 5 gives 0.30
  // before the curse.
  damageReduction = 0.25 + 0.01 * upgradeLevel(1, 6);
  healthRegeneration = 0.15 * upgradeLevel(1, 1);
  bountyStrikeMultiplier = 1.25 + 0.02 * upgradeLevel(1, 2);
  vitalyzeBossBonus = 2 * upgradeLevel(1, 3);
  deflectBonusDamage = 2 * upgradeLevel(1, 4);
  // An on/off upgrade: only level 1 exactly turns it on.
  highHealthDamageBonus = upgradeLevel(1, 5) == 1;
  highHealthRegeneration = upgradeLevel(1, 10) == 1;
}

void Hero::setMageStats() {
  skillManaCost = {30, static_cast<float>(25 - upgradeLevel(2, 8)), 50};
  skillHealthCost = {0, 0, 0};
  healFraction = 0.25;
  // Added once per tick, so level 10 gives 2 mana a second.
  manaRegeneration = 1 + 0.1 * upgradeLevel(2, 6);
  healthOnCast = upgradeLevel(2, 1);
  fireBlastMultiplier = 2 + 0.02 * upgradeLevel(2, 2);
  fireBlastBonusDamage = 2 * upgradeLevel(2, 7);
  healBonus = 2 * upgradeLevel(2, 3);
  telekinesisGoldMultiplier = 1 + 0.02 * upgradeLevel(2, 4);
  telekinesisItemGold = 3 * upgradeLevel(2, 9);
  fullManaRegeneration = upgradeLevel(2, 5) == 1;
  luckyMagic = upgradeLevel(2, 10) == 1;
}

// The skill-2 health cost and the frenzy threshold are taken from maxHealth before the day's curse.
void Hero::setWarriorStats() {
  skillManaCost = {static_cast<float>(20 - upgradeLevel(3, 7)), 0, 20};
  skillHealthCost = {0, static_cast<float>(0.2 * maxHealth), 0};
  frenzyMultiplier = 1.25 + 0.01 * upgradeLevel(3, 1);
  // With maxHealth 150 and level 5 this is 150 * 0.30 = 45.
  frenzyThreshold = maxHealth * (0.25 + 0.01 * upgradeLevel(3, 6));
  healingSlashFraction = 1 + 0.02 * upgradeLevel(3, 2);
  goldEssenceFraction = 0.1 * upgradeLevel(3, 3);
  wolfHealOnHit = 2 * upgradeLevel(3, 4);
  wolfAttackDelay = 0.8 - 0.02 * upgradeLevel(3, 9);
  bodyToMindMana = 20 + upgradeLevel(3, 8);
  angerEnabled = upgradeLevel(3, 5) == 1;
  killingSlash = upgradeLevel(3, 10) == 1;
}

void Hero::applyCurse() {
  const HeroCurseEffect& effect = curseEntry(curseId).hero;
  // Scaled first, because the two shares of maximum health below are meant of the cursed value:
  // 200 with a factor of 0.5 and a share of 0.01 adds 1, not 2.
  maxHealth = maxHealth * effect.maxHealthFactor;
  damage = damage * effect.damageFactor;
  attackDelay = attackDelay * effect.attackDelayFactor;
  healthOnHit = healthOnHit + effect.healthOnHitShareOfMaxHealth * maxHealth;
  manaOnHit = manaOnHit + effect.manaOnHitBonus;
  damageReduction = damageReduction + effect.damageReductionBonus;
  healthRegeneration = healthRegeneration + effect.regenerationShareOfMaxHealth * maxHealth;
}

void Hero::logStats() const {
  eng::logLine(
      "Hero stats: Maximum health: %f, Current health: %f, Maximum mana: %f, Current mana: %f, Damage: %f, "
      "Delay between attacks: %f, Skill Cost Mp: %f/%f/%f, Skill cost HP: %f/%f/%f, HealthRegeneration: %f, "
      "Damage reduction: %f",
      maxHealth, health, maxMana, mana, damage, attackDelay, skillManaCost[0], skillManaCost[1],
      skillManaCost[2], skillHealthCost[0], skillHealthCost[1], skillHealthCost[2], healthRegeneration,
      damageReduction);
}

void Hero::regenerationAndDegeneration() {
  // A pause also holds the poison, as poisonTicks is not counted down.
  if (isDead || isPaused) return;
  // Tested before this tick's mana gain.
  if (fullManaRegeneration && mana == maxMana) health = health + 0.02 * maxHealth;
  // Strictly above three quarters: with a maximum of 100, health 75 gains nothing and 76 rises to
  // 78.
  if (highHealthRegeneration && health > 0.75 * maxHealth) health = health + 0.02 * maxHealth;
  // Not capped yet, so poison in the same tick comes off the uncapped sum: 100 of 100, plus 5
  // regenerated, minus 8 dealt leaves 97.
  health += healthRegeneration;
  mana += manaRegeneration;
  // The normal colour returns on the tick after the last poison damage, not together with it.
  if (poisonTicks < 1) {
    setColor(eng::colors::kWhite);
  } else {
    // Counted down before the damage, since a death inside dealDamage sets the counter to 0 and a
    // later decrement would make it -1.
    --poisonTicks;
    const double share = curseEntry(curseId).hero.poisonTickShareOfMaxHealth;
    dealDamage(static_cast<float>(share * maxHealth), true);
  }
  adjustValues();
}

void Hero::dealDamage(float amount, bool isPoison) {
  // Stored before the health changes, so the kind of damage is already known when adjustValues
  // starts the death.
  lastDamageWasPoison = isPoison;
  const double factor = (randomBelow(40) + 80) / 100.0;  // 0.80 .. 1.19
  double dealt = amount * factor;
  // For example, 20 with a draw of 10 becomes 18, and a knight with 0.25 reduction takes 13.5.
  if (heroType == kKnight && !isPoison) dealt = dealt * (1 - damageReduction);
  // Even an amount of 0 costs one health.
  if (dealt < 1) dealt = 1;
  char text[32];
  // The label drops the fraction while health loses the exact amount: 13.5 shows as 13.
  std::snprintf(text, sizeof text, "%d", static_cast<int>(dealt));
  createInGameTextLabel(text, isPoison ? kPoisonDamageTextColor : kDamageTextColor);
  health = health - dealt;
  adjustValues();
}

void Hero::potionPickUp(float healthFraction, float manaFraction) {
  // Fractions are of the maximum, not of what is left: 0.25 of 200 restores 50, up to the cap.
  health += maxHealth * healthFraction;
  mana += maxMana * manaFraction;
  adjustValues();
}

// Any health under 1 is death: there is no other lower bound. A dead hero keeps both pools empty,
// whatever is added to them afterwards.
void Hero::adjustValues() {
  if (mana > maxMana) mana = maxMana;
  if (health > maxHealth) health = maxHealth;
  if (mana < 0) mana = 0;
  if (health < 1 || isDead) {
    health = 0;
    mana = 0;
    isDead = true;
    // Later calls on a dead hero enter this branch again, so the flag keeps the animation from
    // restarting.
    if (!deathAnimationPlayed) {
      deathAnimationPlayed = true;
      deathAnimation();
      poisonTicks = 0;
    }
  }
}

eng::Size Hero::layerSize() const { return sceneLayer ? sceneLayer->getContentSize() : eng::Size(); }

// The text is the hero's child, so its offsets are in the hero's own (scaled) coordinates.
void Hero::createInGameTextLabel(const std::string& text, eng::Color3B color) {
  const eng::Size own = getContentSize();
  eng::Label* label = eng::Label::createWithTTF(text, kFont, 0.75f * own.height);
  if (!label) return;
  label->setColor(color);
  label->setOutline(game::InGameText::kOutline);
  label->setPosition(own.width / 2, own.height / 2);
  addChild(label, 500);
  const eng::Size layer = layerSize();
  const float W = layer.width, H = layer.height;
  // 0 to 99 maps to a sideways drift from -0.3 to about +0.29 layer widths, and 50 to none.
  const long r = randomBelow(100);
  label->runAction(eng::MoveBy::create(0.5, eng::Vec2(W * (-0.3 + 0.6 * r / 100.0), 0)));
  // Runs alongside the drift. Its five moves of 0.1 seconds end with it, 7/16 of H below the
  // start, and then the label removes itself.
  label->runAction(eng::Sequence::make(eng::MoveBy::create(0.1, eng::Vec2(0, H / 32)),
                                       eng::MoveBy::create(0.1, eng::Vec2(0, -H / 32)),
                                       eng::MoveBy::create(0.1, eng::Vec2(0, -H / 16)),
                                       eng::MoveBy::create(0.1, eng::Vec2(0, -H / 8)),
                                       eng::MoveBy::create(0.1, eng::Vec2(0, -H / 4)), eng::RemoveSelf::create()));
}

void Hero::performAttackAnimations() {
  // H is the layer's height, so the hop looks alike for pictures of different sizes.
  const float H = layerSize().height;
  runAction(eng::Sequence::make(eng::MoveBy::create(0.05, eng::Vec2(0, H / 64)),
                                eng::MoveBy::create(0.05, eng::Vec2(0, -H / 64))));
}

// Half a second up and back to the same height, in steps of the image's own height.
void Hero::jumpAnimation() {
  const float h = getContentSize().height;
  constexpr double kStep = 1.0 / 12;
  // The rise shrinks and the fall mirrors it, peaking at 7/48 of the height.
  runAction(eng::Sequence::make(eng::MoveBy::create(kStep, eng::Vec2(0, h / 12)),
                                eng::MoveBy::create(kStep, eng::Vec2(0, h / 24)),
                                eng::MoveBy::create(kStep, eng::Vec2(0, h / 48)),
                                eng::MoveBy::create(kStep, eng::Vec2(0, -h / 48)),
                                eng::MoveBy::create(kStep, eng::Vec2(0, -h / 24)),
                                eng::MoveBy::create(kStep, eng::Vec2(0, -h / 12))));
}

// The hero fades out and stays in the tree, invisible.
void Hero::deathAnimation() {
  constexpr double kBase = 0.5;
  const float H = layerSize().height;
  // Waits 0.2 seconds, then fades for 0.3, while the moves below run at the same time and leave
  // the hero H / 8 lower.
  runAction(eng::Sequence::make(eng::Delay::create(kBase * 0.4), eng::FadeTo::create(kBase * 0.6, 0)));
  runAction(eng::Sequence::make(eng::MoveBy::create(0.125, eng::Vec2(0, H / 48)),
                                eng::MoveBy::create(0.1, eng::Vec2(0, -H / 48)),
                                eng::MoveBy::create(0.125, eng::Vec2(0, -H / 24)),
                                eng::MoveBy::create(0.125, eng::Vec2(0, -H / 12))));
}

void Hero::setCanMoveToTrue() { canMove = true; }

}  // namespace game
