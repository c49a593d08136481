// Measures the first exchange of a fight over many seeded fights: a Knight without upgrades lands
// beside a level-1 Skeleton (10 damage, a blow a second like the hero's) of a given health, and the fight is played out on the headless engine.
// Prints, per health, how many fights hit the hero at least once before the monster died, and how
// many had the hero's second blow and the monster's first due in the same frame (found by playing
// the same seed against a monster that cannot die, which draws the same numbers up to that frame).
// Usage: first_exchange_figures [FIGHTS] [HEALTH...]   (defaults: 20000 fights, health 12 and 20)

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "run/RunFixture.h"

namespace {

constexpr float kCannotDie = 1e6f;  // fine enough that every blow shows
constexpr int kMostFrames = 60 * 60;

struct Fight {
  bool heroHit = false;
  int heroSecondBlowFrame = -1;  // frames after the landing
  int monsterFirstBlowFrame = -1;
  bool firstBlowKilled = false;
};

Fight playFight(long seed, float monsterHealth) {
  Fight fight;
  RunFixture run({}, game::Hero::kKnight, true, seed);
  game::Hero& hero = *run.scene->hero;
  game::Monster* monster = putMonster(run.scene->forwardIsland, 1);
  if (!monster) return fight;
  monster->monsterKind = game::Monster::kSkeleton;  // the level-1 kind that strikes as often as the hero
  monster->setStats();
  monster->maxHealth = monster->health = monsterHealth;
  const int metBefore = run.scene->monstersMet;
  run.tapIsland(run.scene->forwardIsland);
  for (int frame = 0; run.scene->monstersMet == metBefore && frame < kMostFrames; ++frame) run.rt.frames(1);
  fight.firstBlowKilled = monster->isDead;
  float heroHealth = hero.health;
  float monsterLeft = monster->health;
  int heroBlows = 1;
  for (int frame = 1; frame < kMostFrames && !monster->isDead && !hero.isDead; ++frame) {
    run.rt.frames(1);
    if (monster->health < monsterLeft && ++heroBlows == 2) fight.heroSecondBlowFrame = frame;
    if (hero.health < heroHealth) {
      if (!fight.heroHit) fight.monsterFirstBlowFrame = frame;
      fight.heroHit = true;
    }
    monsterLeft = monster->health;
    heroHealth = hero.health;
    if (monsterHealth == kCannotDie && fight.heroSecondBlowFrame >= 0 && fight.monsterFirstBlowFrame >= 0) break;
  }
  return fight;
}

}  // namespace

int main(int argc, char** argv) {
  const int fights = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::vector<float> healths;
  for (int i = 2; i < argc; ++i) healths.push_back(static_cast<float>(std::atof(argv[i])));
  if (healths.empty()) healths = {12, 20};
  if (fights <= 0) {
    std::fprintf(stderr, "usage: %s [FIGHTS] [HEALTH...]\n", argv[0]);
    return 2;
  }

  std::vector<bool> tie(fights);
  for (int i = 0; i < fights; ++i) {
    Fight f = playFight(i + 1, kCannotDie);
    tie[i] = f.heroSecondBlowFrame >= 0 && f.heroSecondBlowFrame == f.monsterFirstBlowFrame;
  }
  int drawnTies = 0;
  for (bool t : tie) drawnTies += t ? 1 : 0;
  std::printf("%d fights, Knight without upgrades against a level-1 Skeleton\n", fights);
  std::printf("the hero's second blow and the monster's first due in one frame: %.1f%% of the fights\n",
              100.0 * drawnTies / fights);
  std::printf("%8s %10s %14s %22s\n", "health", "hero hit", "first blow kills", "tie before the end");
  for (float health : healths) {
    int hit = 0, firstKills = 0, ties = 0;
    for (int i = 0; i < fights; ++i) {
      Fight f = playFight(i + 1, health);
      hit += f.heroHit ? 1 : 0;
      firstKills += f.firstBlowKilled ? 1 : 0;
      ties += !f.firstBlowKilled && tie[i] ? 1 : 0;
    }
    std::printf("%8.0f %9.1f%% %15.1f%% %21.1f%%\n", health, 100.0 * hit / fights, 100.0 * firstKills / fights,
                100.0 * ties / fights);
  }
  return 0;
}
