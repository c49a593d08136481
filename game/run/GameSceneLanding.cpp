// The landing: what the island the hero lands on does to the run.

#include "game/run/GameSceneShared.h"

#include "engine/Action.h"
#include "game/combatants/Hero.h"
#include "game/hud/InGameText.h"
#include "game/hud/MoneyLabel.h"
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
  if (InGameText* text = InGameText::createMoneyLabel(runFrame, at, amount)) worldLayer->addChild(text, kTextZ);
}

void GameScene::showGemText() {
  if (InGameText* text = InGameText::createGemLabel(runFrame, textPositionAt(hero))) worldLayer->addChild(text, kTextZ);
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
      long s = randomBelow(100);
      monsterAttackDelay = static_cast<float>(island->monster->attackDelay * (0.9 + s * 0.2 / 100));
      eng::Action* blow = eng::Sequence::make(eng::Delay::create(monsterAttackDelay),
                                              eng::CallBack::create([this] { monsterAttack(); }));
      blow->setTag(kMonsterBlowTag);
      // Started before the hero's first blow, so that a kill by that blow cancels it too.
      runAction(blow);
      heroAttack();
      return;
    }
    case kCoinObject:
      if (!island->collected) {
        int gold = storableCoins(static_cast<float>(drawCoinBase()) * goldMultiplier);
        runCoins = saturatingSum(runCoins, gold);
        if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
        showCoinText(textPositionAt(hero), gold);
      }
      break;
    case kPotionObject:
      raiseCount(potionsDrinked);
      if (!island->collected && island->potion)
        hero->potionPickUp(island->potion->healthFraction, island->potion->manaFraction);
      break;
    case kTrapObject:
      if (!trapImmunity && island->trap) {
        switch (island->trap->trapKind) {
          case Trap::kSpike: {
            float spike = static_cast<float>(level / 5 + 10);
            if (curseId == kGiftSoftTraps) spike = static_cast<float>(spike * 0.5);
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
      break;
    case kChestObject:
      raiseCount(chestsOpened);
      if (!island->collected) {
        int gold = storableCoins(2.0f * static_cast<float>(drawCoinBase()) * goldMultiplier);
        if (curseId == kGiftChestCoins) gold = saturatingSum(gold, gold);
        runCoins = saturatingSum(runCoins, gold);
        if (moneyLabel) moneyLabel->updateMoneyLabel(runCoins);
        showCoinText(textPositionAt(hero), gold);
      }
      scheduleOnce([this](float) { hero->setCanMoveToTrue(); }, 0.25, "chestWait");
      island->removeObject();
      createNewFloatingIslands();
      return;
    case kGemObject:
      if (!island->collected) {
        runGems = saturatingSum(runGems, doubleGems ? 2 : 1);
        showGemText();
      }
      break;
    default:
      break;
  }
  hero->canMove = true;
  island->removeObject();
  createNewFloatingIslands();
}

}  // namespace game
