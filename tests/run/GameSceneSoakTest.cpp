#include <gtest/gtest.h>

#include "run/RunFixture.h"

// A hero that cannot die hops on by keys for thousands of rows, through every kind of island,
// boss rows and skills, under the sanitizers: no crash, no touch of a removed node, and the world
// does not grow.
TEST(GameSceneSoak, ThousandsOfRowsOfAutoHopping) {
  for (int heroType : {1, 2, 3}) {
    RunFixture run({{game::upgradeKey(4, 1), 9}}, heroType, true, 1000 + heroType);  // starts at 90
    game::GameScene& scene = *run.scene;
    scene.hero->damage = 30;
    scene.hero->maxHealth = 1e6f;  // no single blow can kill it
    const eng::KeyCode moves[] = {eng::KeyCode::Left, eng::KeyCode::Up, eng::KeyCode::Right};
    const eng::KeyCode skills[] = {eng::KeyCode::Digit1, eng::KeyCode::Digit2, eng::KeyCode::Digit3};
    const int rows = 900;
    size_t mostWorldChildren = 0;
    for (long frame = 0; scene.level < 90 + rows && frame < 400000; ++frame) {
      scene.hero->health = scene.hero->maxHealth;  // never dies
      scene.hero->mana = scene.hero->maxMana;
      if (frame % 7 == 0) run.rt.key(moves[(frame / 7) % 3]);
      if (frame % 97 == 0) run.rt.key(skills[(frame / 97) % 3]);
      if (frame % 1201 == 0) {
        run.rt.key(eng::KeyCode::Escape);
        run.rt.frames(3);
        run.rt.key(eng::KeyCode::Escape);
      }
      run.rt.frames(1);
      mostWorldChildren = std::max(mostWorldChildren, scene.worldLayer->getChildrenCount());
    }
    EXPECT_GE(scene.level, 90 + rows) << "hero " << heroType;
    EXPECT_GT(scene.monstersKilled, rows / 3) << "hero " << heroType;
    EXPECT_GE(scene.bossKilled, rows / 100) << "hero " << heroType;
    EXPECT_LT(mostWorldChildren, 40u) << "hero " << heroType << ": sunk islands and bridges leave the tree";
    EXPECT_FALSE(scene.hero->isDead);
  }
}
