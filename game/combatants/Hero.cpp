#include "game/combatants/Hero.h"

#include <cstdio>
#include <new>

#include "engine/Director.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "game/hub/SkillCatalogue.h"
#include "game/hub/UpgradeCatalogue.h"
#include "game/progression/CurseCatalogue.h"
#include "game/shell/StoreKeys.h"
#include "game/hud/InGameText.h"

namespace game {

namespace {

constexpr double kRegenerationIntervalSeconds = 1.0;
constexpr const char* kRegenerationKey = "regenerationAndDegeneration";

}  // namespace

Hero* Hero::create(eng::Node* layer, int heroType, const GameServices& services) {
  Hero* hero = new (std::nothrow) Hero(services);
  if (!hero) return nullptr;
  hero->sceneLayer = layer;
  hero->heroType = heroType;
  const std::string image = hero->getImageName();
  if (!eng::autoreleaseIfInitialised(hero, layer && !image.empty() && hero->initWithFile(image))) {
    // A missing picture is named once by the texture cache.
    eng::logLine("Hero: no hero of type %d (no picture)", heroType);
    return nullptr;
  }
  const float imageHeight = hero->getContentSize().height;
  hero->setScale(0.055f * layer->getContentSize().height / imageHeight);
  hero->setStats();
  hero->schedule([hero](float) { hero->regenerationAndDegeneration(); }, kRegenerationIntervalSeconds,
                 kRegenerationKey);
  return hero;
}

std::string Hero::getImageName() const {
  return heroPictureFile(heroType);
}

void Hero::setStats() {
  const UpgradeLevels upgrades(services.store());
  curseId = services.store().getInteger(storeKey(StoreKey::CurseID), 0);

  maxHealth = upgrades.value(Upgrade::BodyBlessing);
  maxMana = upgrades.value(Upgrade::MindBlessing);
  damage = upgrades.value(Upgrade::Might);
  healthOnHit = upgrades.value(Upgrade::BatSpirit);
  criticalChance = upgrades.value(Upgrade::Predator);
  criticalMultiplier = upgrades.value(Upgrade::DeathWhisper);
  attackDelay = upgrades.value(Upgrade::WindHaste);
  healthRegeneration = 0;
  vitalyzeBossBonus = 0;
  damageReduction = 0;
  manaRegeneration = 0;

  switch (heroType) {
    case kKnight: setKnightStats(upgrades); break;
    case kMage: setMageStats(upgrades); break;
    case kWarrior: setWarriorStats(upgrades); break;
    default: break;
  }
  // The health costs are shares of maxHealth before the day's curse.
  for (int skill = 1; skill <= 3; ++skill) {
    skillManaCost[skill - 1] = game::skillManaCost(heroType, skill, upgrades);
    skillHealthCost[skill - 1] = static_cast<float>(skillHealthShare(heroType, skill) * maxHealth);
  }

  if (upgrades.owned(Upgrade::PoisonImmunity)) canBePoisoned = false;

  applyCurse();

  health = maxHealth;
  mana = maxMana;
  logStats();
}

void Hero::setKnightStats(const UpgradeLevels& upgrades) {
  vitalyzeHealFraction = upgrades.value(Upgrade::AncientHealing);
  damageReduction = upgrades.value(Upgrade::ShieldOfFaith);
  healthRegeneration = upgrades.value(Upgrade::NatureTemplar);
  bountyStrikeMultiplier = upgrades.value(Upgrade::MasterOfCombat);
  vitalyzeBossBonus = upgrades.value(Upgrade::Legend);
  deflectBonusDamage = upgrades.value(Upgrade::IronShield);
  highHealthDamageBonus = upgrades.owned(Upgrade::Hero);
  highHealthRegeneration = upgrades.owned(Upgrade::AncientProtection);
}

void Hero::setMageStats(const UpgradeLevels& upgrades) {
  healFraction = 0.25;
  manaRegeneration = upgrades.value(Upgrade::NatureWisdom);
  healthOnCast = upgrades.value(Upgrade::NatureMagic);
  fireBlastMultiplier = upgrades.value(Upgrade::Prominence);
  fireBlastBonusDamage = upgrades.value(Upgrade::FireBlaze);
  healBonus = upgrades.value(Upgrade::GreaterHeal);
  telekinesisGoldMultiplier = upgrades.value(Upgrade::ImprovedTelekinesis);
  telekinesisItemGold = upgrades.value(Upgrade::Alchemist);
  fullManaRegeneration = upgrades.owned(Upgrade::ManaAddict);
  luckyMagic = upgrades.owned(Upgrade::LuckyMagic);
}

// The frenzy threshold is taken from maxHealth before the day's curse.
void Hero::setWarriorStats(const UpgradeLevels& upgrades) {
  frenzyMultiplier = upgrades.value(Upgrade::FinalFrenzy);
  frenzyThreshold = maxHealth * upgrades.value(Upgrade::Guts);
  healingSlashFraction = upgrades.value(Upgrade::SacredSlash);
  goldEssenceFraction = upgrades.value(Upgrade::GoldEssence);
  wolfHealOnHit = upgrades.value(Upgrade::SpiritOfDireWolf);
  wolfAttackDelay = upgrades.value(Upgrade::FeralWolfSpirit);
  bodyToMindMana = upgrades.value(Upgrade::ManaWell);
  angerEnabled = upgrades.owned(Upgrade::Anger);
  killingSlash = upgrades.owned(Upgrade::KillingSlash);
}

void Hero::applyCurse() {
  const HeroCurseEffect& effect = curseEntry(curseId).hero;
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
  if (isDead || isPaused) return;
  // Tested before this tick's mana gain.
  if (fullManaRegeneration && mana == maxMana) health = health + 0.02 * maxHealth;
  if (highHealthRegeneration && health > 0.75 * maxHealth) health = health + 0.02 * maxHealth;
  health += healthRegeneration;
  mana += manaRegeneration;
  if (poisonTicks < 1) {
    setColor(eng::colors::kWhite);
  } else {
    --poisonTicks;
    const double share = curseEntry(curseId).hero.poisonTickShareOfMaxHealth;
    dealDamage(static_cast<float>(share * maxHealth), true);
  }
  adjustValues();
}

void Hero::dealDamage(float amount, bool isPoison) {
  lastDamageWasPoison = isPoison;
  const double factor = (services.randomBelow(40) + 80) / 100.0;  // 0.80 .. 1.19
  double dealt = amount * factor;
  if (heroType == kKnight && !isPoison) dealt = dealt * (1 - damageReduction);
  if (dealt < 1) dealt = 1;
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(dealt));
  createInGameTextLabel(text, isPoison ? kPoisonDamageTextColor : kDamageTextColor);
  health = health - dealt;
  adjustValues();
}

void Hero::potionPickUp(float healthFraction, float manaFraction) {
  heal(maxHealth * healthFraction);
  gainMana(maxMana * manaFraction);
}

void Hero::heal(float amount) {
  health += amount;
  adjustValues();
}

void Hero::gainMana(float amount) {
  mana += amount;
  adjustValues();
}

void Hero::spend(float manaCost, float healthCost) {
  mana -= manaCost;
  health -= healthCost;
  adjustValues();
}

void Hero::giveUp() {
  health = 0;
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
  InGameText::showBlowNumber(this, text, 0.75f * getContentSize().height, color, layerSize(), services);
}

void Hero::performAttackAnimations() {
  const float H = layerSize().height;
  runAction(eng::Sequence::make(eng::MoveBy::create(0.05, eng::Vec2(0, H / 64)),
                                eng::MoveBy::create(0.05, eng::Vec2(0, -H / 64))));
}

// Half a second up and back to the same height, in steps of the image's own height.
void Hero::jumpAnimation() {
  const float h = getContentSize().height;
  constexpr double kStep = 1.0 / 12;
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
  runAction(eng::Sequence::make(eng::Delay::create(kBase * 0.4), eng::FadeTo::create(kBase * 0.6, 0)));
  runAction(eng::Sequence::make(eng::MoveBy::create(0.125, eng::Vec2(0, H / 48)),
                                eng::MoveBy::create(0.1, eng::Vec2(0, -H / 48)),
                                eng::MoveBy::create(0.125, eng::Vec2(0, -H / 24)),
                                eng::MoveBy::create(0.125, eng::Vec2(0, -H / 12))));
}

void Hero::setCanMoveToTrue() { canMove = true; }

}  // namespace game
