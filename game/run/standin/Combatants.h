/*
 * Supplies the hero and the monster that fight in the run, with fixed base statistics and a few
 * saved upgrades. Each create loads a picture, fills in the numbers and returns an autoreleased
 * sprite, or null when the picture fails to load. Changes to the hero's health and mana pass
 * through adjustValues, which keeps the limits and decides death, while the monster does the same
 * inside its own dealDamage. The hero also ticks once a second for regeneration and poison.
 */
#pragma once

// Temporary stand-ins for the hero and the monster until their own classes land on main; only
// what the run reads and calls, with the statistics of a hero and a monster without upgrades.
#include <cstdio>
#include <new>
#include <string>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "game/shell/StoreKeys.h"

namespace game {

class Hero : public eng::Sprite {
 public:
  // The type must be stored before setStats runs, because the statistics branch on it. The scale
  // makes the hero 5.5% of the layer's height whatever the picture's size.
  static Hero* create(eng::Node* layer, int type) {
    Hero* hero = new (std::nothrow) Hero();
    if (!hero) return nullptr;
    const char* image = type == 1 ? "Knight.png" : type == 2 ? "Mage.png" : type == 3 ? "Warrior.png" : "";
    if (!hero->initWithFile(image)) {
      delete hero;
      return nullptr;
    }
    hero->autorelease();
    hero->heroType = type;
    hero->sceneLayer = layer;
    hero->setScale(0.055f * layer->getContentSize().height / hero->getContentSize().height);
    hero->setStats();
    hero->schedule([hero](float) { hero->regenerationAndDegeneration(); }, 1.0, "regeneration");
    return hero;
  }
  void setStats() {
    maxHealth = 100; maxMana = 100; damage = 10; criticalChance = 0.02f; criticalMultiplier = 2;
    attackDelay = 1;
    auto level = [](int tab, int item) {
      return eng::Director::current()->store().getInteger(upgradeKey(tab, item), 0);
    };
    // Replaces the 0.02 set above: upgrade level 10 gives 0.02 + 0.02 = 0.04.
    criticalChance = static_cast<float>(0.02 + 0.002 * level(0, 5));
    if (heroType == 1) {
      skillManaCost[0] = 15; skillManaCost[1] = 10; skillManaCost[2] = 20;
      vitalyzeHealFraction = 0.1f; damageReduction = 0.25f; bountyStrikeMultiplier = 1.25f;
    } else if (heroType == 2) {
      skillManaCost[0] = 30; skillManaCost[1] = 25; skillManaCost[2] = 50;
      healFraction = 0.25f; manaRegeneration = 1; fireBlastMultiplier = 2; telekinesisGoldMultiplier = 1;
    } else {
      // The warrior's second skill is priced in health and costs no mana.
      skillManaCost[0] = 20; skillManaCost[1] = 0; skillManaCost[2] = 20; skillHealthCost[1] = 20;
      frenzyMultiplier = 1.25f; frenzyThreshold = 25; healingSlashFraction = 1;
      goldEssenceFraction = static_cast<float>(0.1 * level(3, 3)); wolfAttackDelay = 0.8f; bodyToMindMana = 20;
    }
    // Has to come last, since the hero starts full and copies the maxima chosen above.
    health = maxHealth; mana = maxMana;
  }
  // One second of regeneration, or of poison on top of it. The green tint goes on the first tick
  // after the poison has run out; dead and paused heroes are left alone.
  void regenerationAndDegeneration() {
    if (isDead || isPaused) return;
    health += healthRegeneration;
    mana += manaRegeneration;
    if (poisonTicks < 1) setColor(eng::Color3B{255, 255, 255});
    else { --poisonTicks; dealDamage(0.01f * maxHealth, true); }
    adjustValues();
  }
  void dealDamage(float amount, bool isPoison) {
    // The roll of 0 to 39 scales the blow by 0.80 to 1.19. A blow of 10 on a knight with 0.25
    // reduction therefore takes 6 to about 8.9 health.
    long r = eng::Director::current()->random().next() % 40;
    float d = amount * ((static_cast<float>(r) + 80) / 100);
    if (heroType == 1 && !isPoison) d = d * (1 - damageReduction);
    // No hit takes less than 1, so a poison tick of 1% on 100 health costs 1 to 1.19.
    if (d < 1) d = 1;
    health -= d;
    adjustValues();
  }
  void potionPickUp(float healthFraction, float manaFraction) {
    health += maxHealth * healthFraction;
    mana += maxMana * manaFraction;
    adjustValues();
  }
  // Call after every change to health or mana. Health below 1 counts as death and empties both
  // pools, so 0.6 health is not survival.
  void adjustValues() {
    if (mana > maxMana) mana = maxMana;
    if (health > maxHealth) health = maxHealth;
    if (mana < 0) mana = 0;
    if (health < 1) {
      health = 0; mana = 0; isDead = true;
      // The guard makes this happen once, however often a dead hero is adjusted.
      if (!deathAnimationPlayed) { deathAnimationPlayed = true; poisonTicks = 0; }
    }
  }
  void performAttackAnimations() {}
  void jumpAnimation() {}
  void setCanMoveToTrue() { canMove = true; }

  int heroType = 0;
  eng::Node* sceneLayer = nullptr;
  int curseId = 0;
  bool isPaused = false, isDead = false, deathAnimationPlayed = false, canMove = true, isOnTrap = false,
       canBePoisoned = true;
  float maxHealth = 0, health = 0, maxMana = 0, mana = 0, damage = 0, criticalChance = 0,
        criticalMultiplier = 0, attackDelay = 0, damageReduction = 0, healthOnHit = 0, manaOnHit = 0,
        healthRegeneration = 0, manaRegeneration = 0;
  // Both cost arrays are indexed by skill number minus one.
  float skillManaCost[3] = {0, 0, 0};
  float skillHealthCost[3] = {0, 0, 0};
  float bountyStrikeMultiplier = 0, deflectBonusDamage = 0, vitalyzeBossBonus = 0, vitalyzeHealFraction = 0;
  bool highHealthDamageBonus = false, highHealthRegeneration = false;
  float healthOnCast = 0, fireBlastMultiplier = 0, fireBlastBonusDamage = 0, healFraction = 0, healBonus = 0,
        telekinesisGoldMultiplier = 0, telekinesisItemGold = 0;
  bool fullManaRegeneration = false, luckyMagic = false;
  float frenzyMultiplier = 0, frenzyThreshold = 0, healingSlashFraction = 0, goldEssenceFraction = 0,
        bodyToMindMana = 0, wolfHealOnHit = 0, wolfAttackDelay = 0;
  bool angerEnabled = false, killingSlash = false;
  bool bountyStrikePending = false, fireBlastPending = false, healingSlashPending = false,
       telekinesisPending = false, deflectPending = false, vitalyzeActive = false, animalSpiritActive = false,
       angerPending = false;
  // Seconds of poison left, one taken off by each tick; a poison trap sets it to 20.
  int poisonTicks = 0;
};

class Monster : public eng::Sprite {
 public:
  // Every hundredth level gives the boss, kind 9. Other levels draw one of three neighbouring
  // kinds, and the window moves up as levels rise.
  static Monster* create(eng::Sprite* island, int level) {
    Monster* monster = new (std::nothrow) Monster();
    if (!monster) return nullptr;
    eng::RandomSource& random = eng::Director::current()->random();
    int kind = 9;
    int v = 1;
    if (level > 0 && level % 100 == 0) {
      v = static_cast<int>(random.next() % 3) + 1;
    } else {
      kind = static_cast<int>(random.next() % 3);
      v = static_cast<int>(random.next() % 3) + 1;
      // Each threshold passed shifts the draw by one: level 60 passes 25 and 50, so kinds 2 to 4
      // appear. All six passed gives 6 to 8, which never reaches the boss.
      for (int step : {25, 50, 75, 100, 150, 200}) kind += level > step ? 1 : 0;
      if (level > 500) kind = static_cast<int>(random.next() % 9);
    }
    static const char* const kFamilies[] = {"Bat", "Skeleton", "Eye", "Spider", "Soldier",
                                            "Tiger", "Pirate", "Ninja", "Captain", "Boss"};
    char image[32];
    std::snprintf(image, sizeof image, "%s%d.png", kFamilies[kind], v);
    if (!monster->initWithFile(image)) {
      delete monster;
      return nullptr;
    }
    monster->autorelease();
    monster->level = level;
    monster->monsterKind = kind;
    // Integer division drops the remainder: level 25 gives 12 + 20 = 32 health and 2 + 10 = 12
    // damage.
    monster->maxHealth = static_cast<float>(level / 2 + 20);
    monster->damage = static_cast<float>(level / 10 + 10);
    monster->attackDelay = 1.0f;
    // Must precede the copy into health. A level 100 boss has 70 × 5 = 350 health and 20 × 1.25 =
    // 25 damage.
    if (kind == 9) { monster->maxHealth *= 5; monster->damage *= 1.25f; }
    monster->health = monster->maxHealth;
    monster->island = island;
    eng::Size is = island->getContentSize();
    monster->setPosition(0.5f * is.width, kind == 3 ? 0.8f * is.height : is.height);
    monster->setScale(0.45f * is.width / monster->getContentSize().width * (kind == 9 ? 1.5f : 1.0f));
    return monster;
  }
  // A negative amount heals, up to the maximum. As with the hero, less than 1 health left means
  // dead.
  void dealDamage(float amount) {
    health -= amount;
    if (health < 0) health = 0;
    if (health > maxHealth) health = maxHealth;
    if (health < 1) { isDead = true; health = 0; }
  }
  void createInGameTextLabel(const std::string&, eng::Color3B) {}
  void performAttackAnimations() {}

  int level = 0;
  int monsterKind = 0;
  float maxHealth = 0, health = 0, damage = 0, attackDelay = 0;
  bool isDead = false;
  eng::Sprite* island = nullptr;
};

}  // namespace game
