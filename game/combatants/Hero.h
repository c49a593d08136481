#pragma once

#include <array>
#include <string>

#include "engine/Services.h"
#include "engine/Sprite.h"
#include "game/shell/GameServices.h"

namespace game {

class UpgradeLevels;

// The player's combatant in a run. Its statistics are derived once at creation from the permanent
// upgrades and the day's curse; afterwards only the pools (health, mana) and the few values skills
// change move. The run, the fights, the skills and the HUD read and write the fields directly.
class Hero : public eng::Sprite {
 public:
  static constexpr int kKnight = 1;
  static constexpr int kMage = 2;
  static constexpr int kWarrior = 3;

  static constexpr eng::Color3B kDamageTextColor{255, 127, 0};
  static constexpr eng::Color3B kPoisonDamageTextColor{24, 142, 0};
  static constexpr eng::Color3B kPoisonedTint{0, 255, 0};
  static constexpr int kPoisonTicksPerPoisoning = 20;

  // layer: the run scene's layer, used only for sizes. Null when the hero type has no image.
  static Hero* create(eng::Node* layer, int heroType, const GameServices& services);

  // "Knight.png", "Mage.png", "Warrior.png"; empty for any other hero type.
  std::string getImageName() const;
  // Derives every statistic from the stored upgrade levels and the day's curse, then fills the pools.
  void setStats();
  // The one-second tick: regeneration, mana, poison.
  void regenerationAndDegeneration();
  // A blow, a trap or a poison tick against the hero.
  void dealDamage(float amount, bool isPoison);
  void potionPickUp(float healthFraction, float manaFraction);
  // The pools change only through these: each clamps to the maxima and detects death.
  void heal(float amount);
  void gainMana(float amount);
  // What a skill costs, taken from the pools.
  void spend(float manaCost, float healthCost);
  // The player gives the run up: the hero dies where it stands.
  void giveUp();
  // Clamps the pools and detects death; call after changing health or mana directly.
  void adjustValues();
  void createInGameTextLabel(const std::string& text, eng::Color3B color);
  void performAttackAnimations();
  void jumpAnimation();
  void deathAnimation();
  void setCanMoveToTrue();

  // --- links and identity ---------------------------------------------------------------------
  int heroType = 0;
  eng::Node* sceneLayer = nullptr;  // not owned
  int curseId = 0;

  // --- flags ----------------------------------------------------------------------------------
  // Shadows eng::Node::isPaused(): this is the run's pause panel flag, not the node's own pause.
  bool isPaused = false;
  bool isDead = false;
  bool deathAnimationPlayed = false;
  bool canMove = true;
  bool isOnTrap = false;
  bool canBePoisoned = true;

  // --- pools and common statistics ------------------------------------------------------------
  float maxHealth = 0;
  float health = 0;
  float maxMana = 0;
  float mana = 0;
  float damage = 0;
  float criticalChance = 0;  // a fraction: 0.02 is 2 %
  float criticalMultiplier = 0;
  float attackDelay = 0;      // seconds between blows
  float damageReduction = 0;  // applied to monster and trap damage, for the Knight only
  float healthOnHit = 0;
  float manaOnHit = 0;
  float healthRegeneration = 0;  // per one-second tick
  float manaRegeneration = 0;    // per one-second tick
  std::array<float, 3> skillManaCost{};    // skills 1, 2, 3
  std::array<float, 3> skillHealthCost{};  // skills 1, 2, 3

  // --- Knight ---------------------------------------------------------------------------------
  float bountyStrikeMultiplier = 0;
  float deflectBonusDamage = 0;
  bool highHealthDamageBonus = false;
  bool highHealthRegeneration = false;
  float vitalyzeBossBonus = 0;
  float vitalyzeHealFraction = 0;

  // --- Mage -----------------------------------------------------------------------------------
  float healthOnCast = 0;
  float fireBlastMultiplier = 0;
  float fireBlastBonusDamage = 0;
  float healFraction = 0;
  float healBonus = 0;
  float telekinesisGoldMultiplier = 0;
  float telekinesisItemGold = 0;
  bool fullManaRegeneration = false;
  bool luckyMagic = false;

  // --- Warrior --------------------------------------------------------------------------------
  float frenzyMultiplier = 0;
  float frenzyThreshold = 0;  // absolute health
  float healingSlashFraction = 0;
  float goldEssenceFraction = 0;
  float bodyToMindMana = 0;
  float wolfHealOnHit = 0;
  float wolfAttackDelay = 0;
  bool angerEnabled = false;
  bool killingSlash = false;

  // --- skill state ----------------------------------------------------------------------------
  bool bountyStrikePending = false;
  bool fireBlastPending = false;
  bool healingSlashPending = false;
  bool telekinesisPending = false;
  bool deflectPending = false;
  bool vitalyzeActive = false;
  bool animalSpiritActive = false;
  bool angerPending = false;
  int poisonTicks = 0;  // remaining poison ticks

  // --- read by tools (the balance simulator), never by the rules ---------------------------------
  bool lastDamageWasPoison = false;  // what the latest dealDamage was: a poison tick or a hit

  explicit Hero(const GameServices& services) : services(services) {}

 private:
  GameServices services;
  void setKnightStats(const UpgradeLevels& upgrades);
  void setMageStats(const UpgradeLevels& upgrades);
  void setWarriorStats(const UpgradeLevels& upgrades);
  void applyCurse();
  void logStats() const;
  eng::Size layerSize() const;
};

}  // namespace game
