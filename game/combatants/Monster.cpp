#include "game/combatants/Monster.h"

#include <array>
#include <cstdio>
#include <new>

#include "engine/Director.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/services/Format.h"
#include "game/hud/DProgressBar.h"
#include "game/progression/CurseCatalogue.h"
#include "game/run/RowReadings.h"
#include "game/hud/InGameText.h"

namespace game {

namespace {

constexpr double kDeathFadeSeconds = 0.25;

// One row per monster kind: its name (also its pictures' "<name><variant>.png") and what it does to
// the base statistics.
struct MonsterKindInfo {
  const char* name;
  double damageFactor;
  double maxHealthFactor;
  double attackDelayFactor;
};

const MonsterKindInfo kMonsterKinds[Monster::kKindCount] = {
    {"Bat", 0.5, 0.75, 0.45},       {"Skeleton", 1, 1, 1},     {"Eye", 0.65, 0.85, 0.5},
    {"Spider", 0.5, 1, 1},          {"Soldier", 1, 1.1, 0.7},  {"Tiger", 1.1, 1.5, 1},
    {"Pirate", 1, 1.05, 0.6},       {"Ninja", 1, 1, 0.55},     {"Captain", 1.35, 1.3, 0.8},
    {"Boss", 1.25, 5, 1},
};

constexpr int kPictureVariants = 3;
constexpr int kBossEvery = 100;
// Past each of these island numbers the three possible kinds move one step up the list.
constexpr int kKindStepLevels[] = {25, 50, 75, 100, 150, 200};
// Past this island number any ordinary kind can appear.
constexpr int kAnyKindLevel = 500;
constexpr int kOrdinaryKinds = 9;

}  // namespace

Monster* Monster::create(eng::Node* island, int level, const GameServices& services) {
  Monster* monster = new (std::nothrow) Monster(services);
  if (!monster) return nullptr;
  monster->level = level;
  const eng::PictureName& image = monster->drawPicture();
  if (!eng::autoreleaseIfInitialised(monster, island && monster->initWithFile(image))) {
    // The texture cache has named the missing picture once; this says what goes without it.
    eng::logLine("Monster: island %d has no monster (its picture is missing)", level);
    return nullptr;
  }
  monster->setStats();
  monster->island = island;

  const eng::Size islandBox = island->getContentSize();
  const float standingHeight = monster->monsterKind == kSpider ? 0.8f * islandBox.height : islandBox.height;
  monster->setPosition(0.5f * islandBox.width, standingHeight);
  float scale = 0.45f * islandBox.width / monster->getContentSize().width;
  if (monster->monsterKind == kBoss) scale *= 1.5f;
  monster->setScale(scale);

  monster->createHealthBar();
  return monster;
}

const std::string& Monster::getMonsterImageName() { return drawPicture().name(); }

const eng::PictureName& Monster::drawPicture() {
  int variant = 0;
  if (level > 0 && level % kBossEvery == 0) {
    monsterKind = kBoss;
    variant = static_cast<int>(services.randomBelow(kPictureVariants)) + 1;
  } else {
    monsterKind = static_cast<int>(services.randomBelow(3));
    variant = static_cast<int>(services.randomBelow(kPictureVariants)) + 1;
    for (int stepLevel : kKindStepLevels)
      if (level > stepLevel) ++monsterKind;
    if (level > kAnyKindLevel) monsterKind = static_cast<int>(services.randomBelow(kOrdinaryKinds));
  }
  return pictureName(monsterKind, variant);
}

// "<name><variant>.png", written out the first time a picture is asked for and kept (the game's one
// thread asks): every row of islands asks for them by name.
const eng::PictureName& Monster::pictureName(int kind, int variant) {
  static std::array<std::array<eng::PictureName, kPictureVariants>, kKindCount> names;
  eng::PictureName& name = names[static_cast<size_t>(kind)][static_cast<size_t>(variant - 1)];
  if (name.id() == 0) name = eng::PictureName(eng::formatString("%s%d.png", kMonsterKinds[kind].name, variant));
  return name;
}

const char* Monster::kindName(int kind) {
  return kind >= 0 && kind < kKindCount ? kMonsterKinds[kind].name : "monster";
}

void Monster::setStats() {
  const RowReadings::MonsterRules& rules = RowReadings::monsterRules(services.store());

  maxHealth = level / 2 + 20;
  damage = level / 10 + 10;
  attackDelay = 1.0;

  damage -= rules.eternalCurse;
  if (rules.agingCurse) attackDelay = 1.1;
  if (rules.weaknessCurse) maxHealth = maxHealth * 0.9;

  const MonsterKindInfo& kind = kMonsterKinds[monsterKind];
  damage = damage * kind.damageFactor;
  maxHealth = maxHealth * kind.maxHealthFactor;
  attackDelay = attackDelay * kind.attackDelayFactor;

  const MonsterCurseEffect& effect = curseEntry(rules.curseId).monster;
  if (!effect.bossesOnly || monsterKind == kBoss) {
    damage = damage * effect.damageFactor;
    maxHealth = maxHealth * effect.maxHealthFactor;
    attackDelay = attackDelay * effect.attackDelayFactor;
  }

  health = maxHealth;
}

eng::Size Monster::islandSize() const { return island ? island->getContentSize() : eng::Size(); }

void Monster::createHealthBar() {
  const eng::Size own = getContentSize();
  healthBar = DProgressBar::create(island, DProgressBar::kMonsterHealth, maxHealth, health,
                                   eng::Vec2(0.5f * own.width, 1.2f * own.height));
  if (!healthBar) {
    eng::logLine("Monster: no health bar on island %d", level);
    return;
  }
  // The death fade must take the fill and the number with the frame.
  healthBar->setCascadeOpacityEnabled(true);
  addChild(healthBar, 200);
}

void Monster::dealDamage(float amount) {
  health -= amount;
  updateHealthBar();
}

void Monster::updateHealthBar() {
  if (health < 0) health = 0;
  if (health > maxHealth) health = maxHealth;
  if (health < 1) {
    health = 0;
    if (!isDead) {
      isDead = true;
      runAction(eng::FadeTo::create(kDeathFadeSeconds, 0));
      if (healthBar) healthBar->runAction(eng::FadeTo::create(kDeathFadeSeconds, 0));
    }
  }
  if (healthBar) healthBar->updateValue(health, maxHealth);
}

// The text is the monster's child, so its offsets are in the monster's own (scaled) coordinates.
void Monster::createInGameTextLabel(const std::string& text, eng::Color3B color) {
  const eng::Size islandBox = islandSize();
  // A boss is drawn larger, so its text is made smaller to come out the same size.
  const float fontSize = monsterKind == kBoss ? islandBox.height / 4 : islandBox.height / 2;
  InGameText::showBlowNumber(this, text, fontSize, color, islandBox, services);
}

void Monster::performAttackAnimations() {
  const float H = islandSize().height;
  runAction(eng::Sequence::make(eng::MoveBy::create(0.05, eng::Vec2(0, -H / 32)),
                                eng::MoveBy::create(0.05, eng::Vec2(0, H / 32))));
}

}  // namespace game
