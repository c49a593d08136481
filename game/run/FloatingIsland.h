#pragma once

#include "engine/Sprite.h"
#include "game/shell/GameServices.h"

namespace game {

class Coin;
class Potion;
class Trap;
class Chest;
class Monster;
class GemShard;

// What an island holds.
enum IslandObjectKind {
  kNothing = 0,
  kMonsterObject = 1,
  kCoinObject = 2,
  kPotionObject = 3,
  kTrapObject = 4,
  kChestObject = 5,
  kGemObject = 6,
  kShardObject = 7,
};

// One island of the chain. Its row number is also its monster's level; what it holds is rolled when
// it is built.
class FloatingIsland : public eng::Sprite {
 public:
  // An island of the first row: (dx, dy) is (-1, 0) left, (0, 0) the start, (1, 0) right, (0, 1) ahead.
  static FloatingIsland* create(eng::Node* layer, float dx, float dy, int number, bool isStart,
                                const GameServices& services);
  // An island of a later row, placed from the island the hero stands on; it fades in.
  static FloatingIsland* create(eng::Node* layer, FloatingIsland* mainIsland, float dx, float dy, int number,
                                const GameServices& services);

  eng::Vec2 getIslandPosition(float dx, float dy) const;
  eng::Vec2 getIslandPositionFromMainIsland(FloatingIsland* mainIsland, float dx, float dy) const;
  // Rolls what the island holds and builds the object.
  void setId();
  // The object vanishes with its sound or animation (not for monsters, nor once collected).
  void removeObject();
  // Sinks, shrinks, fades and leaves the tree.
  void fadeToDarkness();
  // Staging for tests and tools, never the rules: the island at once holds nothing of `kind` (its
  // object nodes removed), or a monster of `level` (null when its picture is missing).
  void resetTo(int newKind);
  Monster* placeMonster(int level);

  int kind = kNothing;
  bool collected = false;
  Coin* coin = nullptr;
  Potion* potion = nullptr;
  Trap* trap = nullptr;
  Chest* chest = nullptr;
  Monster* monster = nullptr;
  GemShard* gemShard = nullptr;
  eng::Node* sceneLayer = nullptr;
  int number = 0;
  float gemChance = 1.0f;

  explicit FloatingIsland(const GameServices& services) : services(services) {}

 private:
  static FloatingIsland* createFromImage(eng::Node* layer, int number, const GameServices& services);
  GameServices services;
};

}  // namespace game
