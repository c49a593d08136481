/*
 * Turns what the shown scene holds into touches sent through the director. Outside a run it
 * presses the button that leads on towards one; in a run it tries a skill first, then an island to
 * hop to, as far as the policy allows. act(), inline in the header, counts waitFrames_ down before
 * each frame and picks the path, and tap() is where the touches are made and that wait starts
 * again. Choices are worked out afresh from the run's current state, so no plan is carried between
 * frames.
 */
#include "app/SimulationBot.h"

#include "engine/Director.h"
#include "engine/Scene.h"
#include "game/combatants/Hero.h"
#include "game/combatants/Monster.h"
#include "game/hub/ShopScene.h"
#include "game/hud/GameOverTable.h"
#include "game/hud/SkillButton.h"
#include "game/menu/MainMenuScene.h"
#include "game/run/FloatingIsland.h"
#include "game/run/GameScene.h"
#include "game/widgets/ButtonLong.h"

namespace app {

namespace {

// Skill numbers of each hero's buttons, as the run's skill table gives them.
constexpr int kKnightBountyStrike = 1, kKnightVitalyze = 2, kKnightDeflect = 3;
constexpr int kMageFireBlast = 1, kMageHeal = 2, kMageTelekinesis = 3;
constexpr int kWarriorHealingSlash = 1, kWarriorBodyToMind = 2, kWarriorAnimalSpirit = 3;

// Health shares below which the greedy bot heals, drinks or refuses a fight.
constexpr float kHealBelow = 0.5f;
// At exactly half health the hero is neither low nor at risk, since healing tests with < and
// fighting with >=.
constexpr float kFightAbove = 0.5f;
constexpr float kPotionBelow = 0.6f;

// What the greedy bot makes of an island's content; the highest score is taken, ties go to the island
// ahead, then left, then right.
constexpr int kScoreChest = 50, kScoreGem = 45, kScoreCoin = 40, kScoreNeededPotion = 60, kScorePotion = 30,
              kScoreNothing = 20, kScoreFight = 25, kScoreRiskyFight = 10, kScoreTrap = 0;

// A hero with no maximum health gives 0 and so counts as low, and the division by zero is avoided.
float healthShare(const game::Hero& hero) { return hero.maxHealth > 0 ? hero.health / hero.maxHealth : 0; }

// A living monster on the hero's island is not enough: the hero must also be held there, unable to
// move.
bool inFight(const game::GameScene& run) {
  const game::FloatingIsland* island = run.currentIsland;
  return island && island->kind == game::kMonsterObject && island->monster && !island->monster->isDead &&
         !run.hero->canMove;
}

}  // namespace

const std::vector<SimulationPolicyName>& simulationPolicies() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::vector<SimulationPolicyName> table = {
      {SimulationPolicy::Greedy, "greedy", "coins, chests, gems and potions first, traps never; skills when they pay off"},
      {SimulationPolicy::Forward, "forward", "always the island ahead, at once; no skills"},
      {SimulationPolicy::Idle, "idle", "touches nothing in a run: the step clock hops forward"},
  };
  return table;
}

// The match is exact. An unknown name returns false and leaves policy as the caller set it.
bool parseSimulationPolicy(const std::string& name, SimulationPolicy& policy) {
  for (const SimulationPolicyName& entry : simulationPolicies())
    if (name == entry.name) {
      policy = entry.policy;
      return true;
    }
  return false;
}

const char* simulationPolicyName(SimulationPolicy policy) {
  for (const SimulationPolicyName& entry : simulationPolicies())
    if (entry.policy == policy) return entry.name;
  return "?";
}

// The node's centre is taken in its own coordinates and converted to world space, where the
// director expects touches. The wait and the count change even if the touch hits something else;
// Simulator::step() compares taps() to learn whether it must look at the game again.
void SimulationBot::tap(eng::Director& director, const eng::Node* node) {
  eng::Size s = node->getContentSize();
  eng::Vec2 p = node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
  director.touchBegan(0, p);
  director.touchEnded(0, p);
  waitFrames_ = kReactionFrames;
  ++taps_;
}

void SimulationBot::restartAfterDeath(eng::Director& director, game::GameScene& run) {
  // act() comes here before its own test of the wait, so the wait is tested here. Until the table
  // and its button exist nothing is touched, and the next frame tries again.
  if (run.gameOverTable && run.gameOverTable->restartButton && waitFrames_ == 0)
    tap(director, run.gameOverTable->restartButton);
}

// The policy plays no part here: even an idle bot presses these buttons, or no run would begin. An
// open panel holds the tap back.
void SimulationBot::actOutsideRun(eng::Director& director, const ShownLayer& shown) {
  if (waitFrames_ > 0) return;
  if (game::MainMenuScene* menu = shown.menu) {
    if (menu->playButton && !menu->aboutPanelOpen) tap(director, menu->playButton);
  } else if (game::ShopScene* hub = shown.hub) {
    if (hub->crawlButton && !hub->anyPanelOpen()) tap(director, hub->crawlButton);
  }
}

void SimulationBot::playRun(eng::Director& director, game::GameScene& run) {
  game::Hero& hero = *run.hero;
  // Skills come before the canMove test because the attack skills are used in a fight, while the
  // hero cannot move. A skill tap ends the turn, so one call never touches twice.
  if (policy_ == SimulationPolicy::Greedy && useSkill(director, run)) return;
  if (!hero.canMove || policy_ == SimulationPolicy::Idle) return;
  game::FloatingIsland* target = policy_ == SimulationPolicy::Forward ? run.forwardIsland : chooseIsland(run);
  // Without a tap the wait stays at 0, so the choice is made again on the next frame.
  if (!target) return;
  tap(director, target);
  // A tap on an island that leaves the hero standing hit something else on the screen.
  if (hero.canMove) ++missedHops_;
  // After a hop this is false, so act() sees the next canMove as a new chance and starts a fresh
  // reaction time.
  couldMove_ = hero.canMove;
}

// At 40 of 100 health a potion scores 60, ahead of a chest at 50, and a monster scores 10, behind
// an empty island at 20. At 80 of 100, with enough mana, the potion drops to 30 and the monster
// rises to 25.
int SimulationBot::islandScore(const game::GameScene& run, const game::FloatingIsland* island) const {
  const game::Hero& hero = *run.hero;
  if (island->collected) return kScoreNothing;
  switch (island->kind) {
    case game::kChestObject: return kScoreChest;
    case game::kGemObject: return kScoreGem;
    case game::kCoinObject: return kScoreCoin;
    case game::kPotionObject: {
      bool needed = healthShare(hero) < kPotionBelow || (hero.maxMana > 0 && hero.mana < 0.5f * hero.maxMana);
      return needed ? kScoreNeededPotion : kScorePotion;
    }
    case game::kMonsterObject: return healthShare(hero) >= kFightAbove ? kScoreFight : kScoreRiskyFight;
    case game::kTrapObject: return kScoreTrap;
    default: return kScoreNothing;
  }
}

game::FloatingIsland* SimulationBot::chooseIsland(game::GameScene& run) const {
  game::FloatingIsland* best = nullptr;
  // Starting below the lowest score lets a trap, at 0, be taken when it is the sole choice; null
  // comes back just when no neighbour exists.
  int bestScore = -1;
  for (game::FloatingIsland* island : {run.forwardIsland, run.leftIsland, run.rightIsland}) {
    if (!island) continue;
    int score = islandScore(run, island);
    if (score > bestScore) {
      best = island;
      bestScore = score;
    }
  }
  return best;
}

bool SimulationBot::useSkill(eng::Director& director, game::GameScene& run) {
  game::Hero& hero = *run.hero;
  // Skills count from 1 and the cost tables from 0, hence skill - 1. More than 1 health must
  // remain after paying: a cost of 10 needs more than 11.
  auto ready = [&](int skill) {
    game::SkillButton* button = run.skillButton(skill);
    return button && button->isReady && hero.mana >= hero.skillManaCost[skill - 1] &&
           hero.health > hero.skillHealthCost[skill - 1] + 1;
  };
  auto manaLeftAfter = [&](int skill) { return hero.mana - hero.skillManaCost[skill - 1]; };
  // Call it only after ready() has passed for the same skill, as that is what rules out a null
  // button.
  auto use = [&](int skill) {
    tap(director, run.skillButton(skill));
    return true;
  };
  bool fight = inFight(run);
  bool low = healthShare(hero) < kHealBelow;

  switch (hero.heroType) {
    case game::Hero::kKnight:
      // Healing is tested before the fight, so it also happens between fights.
      if (low && ready(kKnightVitalyze)) return use(kKnightVitalyze);
      if (!fight) return false;
      // Attack skills keep the mana of a heal in reserve.
      if (ready(kKnightBountyStrike) && manaLeftAfter(kKnightBountyStrike) >= hero.skillManaCost[kKnightVitalyze - 1])
        return use(kKnightBountyStrike);
      if (ready(kKnightDeflect) && manaLeftAfter(kKnightDeflect) >= hero.skillManaCost[kKnightVitalyze - 1])
        return use(kKnightDeflect);
      return false;
    case game::Hero::kMage: {
      if (low && ready(kMageHeal)) return use(kMageHeal);
      // With 50 mana, a blast costing 20 and a heal costing 40, the 30 left would not pay for the
      // heal, so the blast is held back.
      if (fight && ready(kMageFireBlast) && manaLeftAfter(kMageFireBlast) >= hero.skillManaCost[kMageHeal - 1])
        return use(kMageFireBlast);
      if (!hero.canMove || !ready(kMageTelekinesis)) return false;
      int items = 0;
      for (const game::FloatingIsland* island : {run.leftIsland, run.rightIsland, run.forwardIsland})
        if (island && !island->collected &&
            (island->kind == game::kCoinObject || island->kind == game::kChestObject ||
             island->kind == game::kGemObject || island->kind == game::kPotionObject))
          ++items;
      // One item can be had by hopping to it, so the skill waits for at least two uncollected ones
      // among the three neighbours.
      if (items >= 2 && manaLeftAfter(kMageTelekinesis) >= hero.skillManaCost[kMageHeal - 1]) return use(kMageTelekinesis);
      return false;
    }
    case game::Hero::kWarrior:
      if (fight && healthShare(hero) < 0.7f && ready(kWarriorHealingSlash)) return use(kWarriorHealingSlash);
      if (fight && ready(kWarriorAnimalSpirit)) return use(kWarriorAnimalSpirit);
      // Runs in or out of a fight, once mana no longer covers the healing slash; the health floor
      // keeps a weakened hero from paying with health.
      if (hero.mana < hero.skillManaCost[kWarriorHealingSlash - 1] && healthShare(hero) > 0.6f &&
          ready(kWarriorBodyToMind))
        return use(kWarriorBodyToMind);
      return false;
    default:
      return false;
  }
}

}  // namespace app
