// The landing: what the island the hero lands on does to the run.

#include "game/run/GameSceneShared.h"

#include "engine/Action.h"
#include "game/combatants/Hero.h"
#include "game/hud/InGameText.h"
#include "game/hud/MoneyLabel.h"
#include "game/run/FightEffects.h"
#include "game/run/FloatingIsland.h"
#include "game/run/Potion.h"
#include "game/run/Trap.h"

namespace game {

using namespace runscene;

int GameScene::drawCoinBase() {
  int b = static_cast<int>(randomBelow(40) + 180) / 100;  // 1 or 2
  return level / 10 + 10 + b;
}

eng::Vec2 GameScene::textPositionAt(const eng::Node* node) const {
  return eng::Vec2(node->getPositionX(), node->getPositionY() + 0.055f * frameSize().height);
}

void GameScene::showCoinText(eng::Vec2 at, int amount) {
  InGameText* text = InGameText::createMoneyLabel(runFrame, at, amount, services_);
  if (text) worldLayer->addChild(text, kTextZ);
}

void GameScene::showGemText() {
  InGameText* text = InGameText::createGemLabel(runFrame, textPositionAt(hero), services_);
  if (text) worldLayer->addChild(text, kTextZ);
}

// The purse: every coin reward adds to the run's coins, refreshes the counter and floats its amount.
void GameScene::payCoins(int gold, eng::Vec2 textAt) {
  runCoins = saturatingSum(runCoins, gold);
  if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
  showCoinText(textAt, gold);
  if (effects) effects->coinsWon(textAt, gold);
}

// A gem counts one or two in the run; its floating text banks it in the store at once.
void GameScene::payGem() {
  runGems = saturatingSum(runGems, doubleGems ? 2 : 1);
  showGemText();
}

// Coins of a coin or chest island: the base times the gold multiplier (and the telekinesis factor),
// a chest twice that, doubled again on the chest gift's day.
int GameScene::islandGold(int kind, float goldFactor) {
  if (kind == kChestObject) {
    int gold = storableCoins(2.0f * static_cast<float>(drawCoinBase()) * goldMultiplier * goldFactor);
    return dayModifier().doubleChestCoins ? saturatingSum(gold, gold) : gold;
  }
  return storableCoins(static_cast<float>(drawCoinBase()) * goldMultiplier * goldFactor);
}

// What an island's coins, chest, potion or gem give, when the hero lands on it or gathers it by
// telekinesis. Chests and potions count even when emptied; only a landing consults `collected`.
void GameScene::gatherIslandObject(FloatingIsland* island, bool byTelekinesis) {
  const bool pays = byTelekinesis || !island->collected;
  switch (island->kind) {
    case kCoinObject:
    case kChestObject: {
      if (island->kind == kChestObject) raiseCount(chestsOpened);
      if (!pays) break;
      if (!byTelekinesis) {
        payCoins(islandGold(island->kind, 1.0f), textPositionAt(hero));
        break;
      }
      const int gold = islandGold(island->kind, hero->telekinesisGoldMultiplier);
      payCoins(storableCoins(static_cast<float>(gold) + hero->telekinesisItemGold), textPositionAt(island));
      break;
    }
    case kPotionObject:
      raiseCount(potionsDrinked);
      if (pays && island->potion) hero->potionPickUp(island->potion->healthFraction, island->potion->manaFraction);
      break;
    case kGemObject:
      if (pays) payGem();
      break;
    default:
      break;
  }
}

eng::Action* GameScene::monsterBlow(const Monster* monster) {
  long s = randomBelow(100);
  monsterAttackDelay = static_cast<float>(monster->attackDelay * (0.9 + s * 0.2 / 100));
  eng::Action* blow = eng::Sequence::make(eng::Delay::create(monsterAttackDelay),
                                          eng::CallBack::create([this] { monsterAttack(); }));
  blow->setTag(kMonsterBlowTag);
  return blow;
}

void GameScene::scheduleMonsterBlow(const Monster* monster) { runAction(monsterBlow(monster)); }

void GameScene::landOnTrap(const Trap* trap) {
  switch (trap->trapKind) {
    case Trap::kSpike: {
      float spike = static_cast<float>(level / 5 + 10);
      if (dayModifier().softTraps) spike = static_cast<float>(spike * 0.5);
      hero->dealDamage(spike, false);
      break;
    }
    case Trap::kLava:
      hero->isOnTrap = true;
      break;
    default:
      if (hero->canBePoisoned) {
        if (hero->poisonTicks < 1) {
          hero->setColor(kPoisonGreen);
          audio().playEffect("Poison.wav");
        }
        hero->poisonTicks = 20;
      }
      break;
  }
}

void GameScene::performActionsDependantFromTileObeject() {
  FloatingIsland* island = currentIsland;
  if (!island) return;
  // A hero who died in the air (poison, the forced hop's trap) lands on a finished run: the records
  // are written, so the landing pays, counts and builds nothing.
  if (hero->isDead) return;
  int kind = island->kind;
  if (kind == kMonsterObject && !island->monster) kind = kNothing;  // a monster whose picture is missing

  switch (kind) {
    case kMonsterObject: {
      ++monstersMet;
      // The monster's first blow is drawn first but started after the hero's first blow, so the
      // hero's next blow stands ahead of it: when both fall in one frame, the hero strikes first.
      // A kill by that first blow leaves it unstarted.
      eng::Action* firstBlow = monsterBlow(island->monster);
      const int killsBefore = monstersKilled;
      heroAttack();
      if (monstersKilled == killsBefore) runAction(firstBlow);
      return;
    }
    case kTrapObject:
      if (!trapImmunity && island->trap) landOnTrap(island->trap);
      break;
    case kChestObject:
      gatherIslandObject(island, false);
      scheduleOnce([this](float) { hero->setCanMoveToTrue(); }, 0.25, "chestWait");
      island->removeObject();
      createNewFloatingIslands();
      return;
    default:
      gatherIslandObject(island, false);
      break;
  }
  hero->canMove = true;
  island->removeObject();
  createNewFloatingIslands();
}

}  // namespace game
