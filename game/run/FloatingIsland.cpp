/*
 * Builds one island as a scaled sprite, rolls what stands on it, and later clears away the object
 * or the whole island. Both factories share one builder that records the measuring layer and the
 * number first, because placing and rolling read them. The caller adds the finished island to the
 * tree. The rolled object is a child of the island and the typed pointer is only a handle to it,
 * so code that removes the child must clear the pointer too.
 */
#include "game/run/FloatingIsland.h"

#include <new>

#include "engine/Action.h"
#include "game/run/Chest.h"
#include "game/run/Coin.h"
#include "game/run/GemShard.h"
#include "game/run/Potion.h"
#include "game/run/RowReadings.h"
#include "game/run/Trap.h"
#include "game/combatants/Hero.h"
#include "game/combatants/Monster.h"

namespace game {

namespace {

constexpr int kObjectZ = 100;
constexpr int kPotionZ = 75;

// The content roll: r (0.0 to 99.9) below the bound gives the kind; the gem band follows the chest
// band and is as wide as the island's gem chance.
struct ContentBand {
  // Exclusive and cumulative: the first bound above r wins, so the rows must stay in ascending
  // order. The widths come to 60 percent monsters, 15 coins and 5 each for potions, traps and
  // chests.
  float upperBound;
  int kind;
};
constexpr ContentBand kContentBands[] = {
    {60, kMonsterObject}, {75, kCoinObject}, {80, kPotionObject}, {85, kTrapObject}, {90, kChestObject},
};

}  // namespace

// The layer is only measured, not made the parent. The scale makes the island a quarter as wide as
// the layer: a picture 540 wide on a layer of 1080 gets 0.25 * 1080 / 540 = 0.5.
FloatingIsland* FloatingIsland::createFromImage(eng::Node* layer, int number, const GameServices& services) {
  FloatingIsland* island = new (std::nothrow) FloatingIsland(services);
  if (!island) return nullptr;
  static const eng::PictureName kPicture("Tile.png");
  if (!eng::autoreleaseIfInitialised(island, island->initWithFile(kPicture))) return nullptr;
  island->sceneLayer = layer;
  island->number = number;
  island->setScale(0.25f * layer->getContentSize().width / island->getContentSize().width);
  return island;
}

FloatingIsland* FloatingIsland::create(eng::Node* layer, float dx, float dy, int number, bool isStart,
                                       const GameServices& services) {
  FloatingIsland* island = createFromImage(layer, number, services);
  if (!island) return nullptr;
  island->setPosition(island->getIslandPosition(dx, dy));
  if (isStart) {
    island->kind = kNothing;
  } else {
    island->setId();
  }
  return island;
}

FloatingIsland* FloatingIsland::create(eng::Node* layer, FloatingIsland* mainIsland, float dx, float dy, int number,
                                       const GameServices& services) {
  FloatingIsland* island = createFromImage(layer, number, services);
  if (!island) return nullptr;
  island->setPosition(island->getIslandPositionFromMainIsland(mainIsland, dx, dy));
  island->setOpacity(0);
  island->setId();
  island->runAction(eng::FadeTo::create(0.5, 255));
  return island;
}

// The step ahead is a share of the width, not the height, so the spacing keeps its shape on any
// frame. On a 900 by 1600 layer the start is at (450, 720), left at (180, 720) and ahead at (450,
// 945).
eng::Vec2 FloatingIsland::getIslandPosition(float dx, float dy) const {
  eng::Size s = sceneLayer->getContentSize();
  if (dy > 0) return {0.5f * s.width, 0.45f * s.height + 0.25f * s.width};
  if (dx < 0) return {0.2f * s.width, 0.45f * s.height};
  if (dx > 0) return {0.8f * s.width, 0.45f * s.height};
  return {0.5f * s.width, 0.45f * s.height};
}

// Repeats the first row's spacing from the given island. The result is in that island's parent's
// space, so the new island belongs under the same parent.
eng::Vec2 FloatingIsland::getIslandPositionFromMainIsland(FloatingIsland* mainIsland, float dx, float dy) const {
  float w = sceneLayer->getContentSize().width;
  eng::Vec2 p = mainIsland->getPosition();
  if (dy > 0) return {p.x, p.y + 0.25f * w};
  if (dx < 0) return {p.x - 0.3f * w, p.y};
  return {p.x + 0.3f * w, p.y};
}

void FloatingIsland::setId() {
  gemChance = static_cast<float>(RowReadings::gemChance(services.store()));

  kind = kNothing;
  if (number % 100 == 0 && number != 0) {
    kind = kMonsterObject;
  } else {
    // A draw of 742 gives 74.2, which passes the monster bound of 60 and falls below 75: a coin.
    float r = static_cast<float>(services.randomBelow(1000)) * 0.1f;
    bool found = false;
    for (const ContentBand& band : kContentBands)
      if (r < band.upperBound) {
        kind = band.kind;
        found = true;
        break;
      }
    // With a gem chance of 1, rolls from 90.0 to 90.9 give a gem and the rest leave the island
    // empty.
    if (!found && r < 90 + gemChance) kind = kGemObject;
  }

  switch (kind) {
    case kMonsterObject:
      monster = Monster::create(this, number, services);
      // A factory may return null while kind keeps the rolled value, so test the pointer before
      // using the object.
      if (monster) addChild(monster, kObjectZ);
      break;
    case kCoinObject:
      coin = Coin::create(this);
      if (coin) addChild(coin, kObjectZ);
      break;
    case kPotionObject:
      potion = Potion::create(this, services);
      if (potion) addChild(potion, kPotionZ);
      break;
    case kTrapObject:
      trap = Trap::create(this, services);
      if (trap) addChild(trap, kObjectZ);
      break;
    case kChestObject:
      chest = Chest::create(this);
      if (chest) addChild(chest, kObjectZ);
      break;
    case kGemObject:
      gemShard = GemShard::createGem(this);
      if (gemShard) addChild(gemShard, kObjectZ);
      break;
    default:
      break;
  }
}

void FloatingIsland::resetTo(int newKind) {
  removeAllChildren();
  coin = nullptr;
  potion = nullptr;
  trap = nullptr;
  chest = nullptr;
  monster = nullptr;
  gemShard = nullptr;
  kind = newKind;
}

Monster* FloatingIsland::placeMonster(int level) {
  resetTo(kMonsterObject);
  monster = Monster::create(this, level, services);
  if (monster) addChild(monster, kObjectZ);
  return monster;
}

// Does not set collected itself; the flag only blocks a repeat.
void FloatingIsland::removeObject() {
  if (collected || kind == kMonsterObject) return;
  eng::AudioPlayer& audio = services.audio();
  switch (kind) {
    case kCoinObject: {
      static const std::string kCoinSound = "CoinSoundEffect.wav";  // too long to be kept in place
      if (coin) coin->removeFromParent();
      coin = nullptr;
      audio.playEffect(kCoinSound);
      break;
    }
    case kPotionObject:
      if (potion) potion->removeFromParent();
      potion = nullptr;
      audio.playEffect("PotionDrink.wav");
      break;
    case kTrapObject:
      // The trap's pointer is kept, unlike the others, since the trap is not removed here.
      if (trap) trap->performTrapActions(audio);
      break;
    case kChestObject:
      // The chest removes itself when its animation ends; the island forgets it now.
      if (chest) chest->chestActions(audio);
      chest = nullptr;
      break;
    case kGemObject:
    case kShardObject:
      if (gemShard) gemShard->removeFromParent();
      gemShard = nullptr;
      audio.playEffect("Gem.wav");
      break;
    default:
      break;
  }
}

// The three actions run side by side for the same half second. Removal hangs on the shrinking
// alone, so a longer fade or sink would be cut off, and pointers to the island must not be used
// after it leaves.
void FloatingIsland::fadeToDarkness() {
  float h = getContentSize().height;
  runAction(eng::FadeTo::create(0.5, 0));
  runAction(eng::MoveBy::create(0.5, eng::Vec2(0, -h / 2)));
  runAction(eng::Sequence::make(eng::ScaleBy::create(0.5, 0.1f), eng::RemoveSelf::create()));
}

}  // namespace game
