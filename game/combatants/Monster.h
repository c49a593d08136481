#pragma once

#include <string>

#include "engine/Services.h"
#include "engine/Sprite.h"
#include "game/shell/GameServices.h"

namespace game {

class DProgressBar;

// The enemy on a monster island: one of nine ordinary kinds, or a boss on every hundredth island.
// Its kind, picture and statistics come from the island number, three upgrades and the day's curse.
class Monster : public eng::Sprite {
 public:
  // MonsterKind values.
  static constexpr int kBat = 0;
  static constexpr int kSkeleton = 1;
  static constexpr int kEye = 2;
  static constexpr int kSpider = 3;
  static constexpr int kSoldier = 4;
  static constexpr int kTiger = 5;
  static constexpr int kPirate = 6;
  static constexpr int kNinja = 7;
  static constexpr int kCaptain = 8;
  static constexpr int kBoss = 9;
  static constexpr int kKindCount = 10;
  // "Bat", "Skeleton" ... "Boss"; "monster" for any other number.
  static const char* kindName(int kind);
  // The picture of a kind (0 .. kKindCount - 1) in a variant (1 .. 3): "Bat1.png".
  static const eng::PictureName& pictureName(int kind, int variant);

  // island: the island the monster stands on (sizes and positions come from it); level: its number.
  // The caller adds the monster to the island. Null when the picture cannot be loaded.
  static Monster* create(eng::Node* island, int level, const GameServices& services);

  // Draws the kind and the picture variant for `level`, sets monsterKind, returns the file name.
  const std::string& getMonsterImageName();
  // The same draws, answered with the picture's numbered name.
  const eng::PictureName& drawPicture();
  void setStats();
  void createHealthBar();
  void dealDamage(float amount);
  // Clamps health, detects death (the monster and its bar fade out) and refreshes the bar.
  void updateHealthBar();
  void createInGameTextLabel(const std::string& text, eng::Color3B color);
  void performAttackAnimations();

  int level = 0;
  int monsterKind = kBat;
  float maxHealth = 0;
  float health = 0;
  float damage = 0;       // one blow against the hero, before the hero's own intake rules
  float attackDelay = 0;  // seconds between blows
  bool isDead = false;
  eng::Node* island = nullptr;         // not owned
  DProgressBar* healthBar = nullptr;   // child of the monster

  explicit Monster(const GameServices& services) : services(services) {}

 private:
  GameServices services;
  eng::Size islandSize() const;
};

}  // namespace game
