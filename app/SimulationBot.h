#pragma once

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Types.h"
#include "game/combatants/Hero.h"
#include "game/run/GameScene.h"

namespace eng {
class Node;
}  // namespace eng

namespace game {
class FloatingIsland;
class MainMenuScene;
class ShopScene;
}  // namespace game

namespace app {

// How the bot plays a run.
enum class SimulationPolicy {
  Idle,     // never touches an island: the step clock hops the hero forward
  Forward,  // always the island ahead, as soon as the hero may move; no skills
  Greedy,   // coins, chests, gems and potions first, traps last; skills when they pay off
};

// The policies by their command-line names, in the order --help lists them.
struct SimulationPolicyName {
  SimulationPolicy policy;
  const char* name;
  const char* description;
};
const std::vector<SimulationPolicyName>& simulationPolicies();
bool parseSimulationPolicy(const std::string& name, SimulationPolicy& policy);
const char* simulationPolicyName(SimulationPolicy policy);

// The first layer of the running scene, with its kind worked out once when it appears (not on every
// frame). At most one of run, menu and hub is set.
struct ShownLayer {
  eng::Node* layer = nullptr;
  game::GameScene* run = nullptr;
  game::MainMenuScene* menu = nullptr;
  game::ShopScene* hub = nullptr;
};

// A player's finger on the real game: it reads what the scenes show and touches the centres of the
// nodes it picks, through the director, as a person would. It waits a reaction time before each
// touch, and never touches during a scene change (the game would ignore it).
class SimulationBot {
 public:
  static constexpr double kReactionSeconds = 0.25;

  explicit SimulationBot(SimulationPolicy policy) : policy_(policy) {}

  // Looks at the running scene, whose first layer is shown, and touches at most one thing. Call once
  // before each frame.
  void act(eng::Director& director, const ShownLayer& shown);
  // The scene changed under the bot: it waits a reaction time before touching the new one.
  void sceneChanged() { waitFrames_ = kReactionFrames; }

  SimulationPolicy policy() const { return policy_; }
  // Taps the bot made on a run's island that did not make the hero hop (they hit something else).
  int missedHops() const { return missedHops_; }
  // Every tap so far: a frame with no new tap left the game as the last frame did.
  unsigned taps() const { return taps_; }

 private:
  static constexpr int kReactionFrames = 15;  // kReactionSeconds at 60 frames a second

  void tap(eng::Director& director, const eng::Node* node);
  void actOutsideRun(eng::Director& director, const ShownLayer& shown);
  void restartAfterDeath(eng::Director& director, game::GameScene& run);
  // The hero may act and the reaction time is over: a skill, or an island to hop to.
  void playRun(eng::Director& director, game::GameScene& run);
  bool useSkill(eng::Director& director, game::GameScene& run);
  game::FloatingIsland* chooseIsland(game::GameScene& run) const;
  int islandScore(const game::GameScene& run, const game::FloatingIsland* island) const;

  SimulationPolicy policy_;
  int waitFrames_ = kReactionFrames;
  bool couldMove_ = false;
  int missedHops_ = 0;
  unsigned taps_ = 0;
};

// Inline: it runs before every frame, and most frames of a run end in its first few tests.
inline void SimulationBot::act(eng::Director& director, const ShownLayer& shown) {
  if (waitFrames_ > 0) --waitFrames_;
  if (director.isTransitioning()) return;
  game::GameScene* run = shown.run;
  if (!run) [[unlikely]] {
    actOutsideRun(director, shown);
    return;
  }
  const game::Hero& hero = *run->hero;
  if (hero.isDead) [[unlikely]] {
    restartAfterDeath(director, *run);
    return;
  }
  if (run->paused) return;
  // Each new chance to move is seen only after a reaction time.
  const bool canMove = hero.canMove;
  if (canMove && !couldMove_) waitFrames_ = kReactionFrames;
  couldMove_ = canMove;
  if (waitFrames_ > 0) return;
  playRun(director, *run);
}

}  // namespace app
