#include "bench/BusyRun.h"

#include "engine/Action.h"
#include "engine/Scene.h"
#include "game/combatants/Hero.h"
#include "game/combatants/Monster.h"
#include "game/hud/InGameText.h"
#include "game/run/FloatingIsland.h"
#include "game/run/GameScene.h"
#include "game/shell/StoreKeys.h"

namespace bench {

BenchStage::BenchStage(eng::Renderer& renderer, const std::string& assetDir, eng::MemoryProgressStore::Values save,
                       long seed, eng::Size screen)
    : store_(std::move(save)), clock_(eng::LocalTime{2026, 3, 4, 10, 0, 0}) {
  random_.seed(seed);
  eng::ServiceSet services{&store_, &audio_, &ads_, &browser_, &log_, &random_, &clock_};
  director_ = std::make_unique<eng::Director>(renderer, services, screen, assetDir);
}

BenchStage::~BenchStage() { director_.reset(); }

void BenchStage::frames(int count) {
  for (int i = 0; i < count; ++i) director_->mainLoop(kFrameSeconds);
}

namespace {

void tapCentre(eng::Director& director, const eng::Node* node) {
  eng::Size s = node->getContentSize();
  eng::Vec2 p = node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
  director.touchBegan(0, p);
  director.touchEnded(0, p);
}

// Whatever the island ahead rolled, it now holds a monster that survives any blow until told.
game::Monster* putStrongMonster(game::FloatingIsland* island, int level) {
  if (!island->placeMonster(level)) return nullptr;
  island->monster->maxHealth = island->monster->health = 1e9f;
  return island->monster;
}

}  // namespace

bool BusyRun::build() {
  eng::Director& director = stage_.director();
  eng::Scene* root = game::GameScene::createScene();
  if (!root) return false;
  director.runWithScene(root);
  scene_ = dynamic_cast<game::GameScene*>(root->getChildren().front());
  if (!scene_ || !scene_->forwardIsland) return false;
  game::Monster* monster = putStrongMonster(scene_->forwardIsland, scene_->level + 1);
  if (!monster) return false;
  tapCentre(director, scene_->forwardIsland);
  stage_.frames(33);  // the hop and the landing: the fight is on
  game::Hero* hero = scene_->hero;
  if (hero->canMove || scene_->currentIsland->monster != monster) return false;

  // A buff: the vitalyze icon and its healing animation, borrowed from the Knight for a moment.
  hero->heroType = game::Hero::kKnight;
  scene_->useHeroSkill(2);
  hero->heroType = game::Hero::kMage;

  // Floating texts of blows and coins.
  for (int i = 0; i < 3; ++i) hero->createInGameTextLabel("12", game::Hero::kDamageTextColor);
  for (int i = 0; i < 3; ++i) monster->createInGameTextLabel("34", eng::colors::kWhite);
  const game::GameServices services(director.services());
  for (int i = 0; i < 2; ++i)
    if (game::InGameText* text = game::InGameText::createMoneyLabel(scene_, hero->getPosition(), 15, services))
      scene_->worldLayer->addChild(text, 900);

  // The fire blast falls in the next frame and kills.
  monster->health = 1;
  scene_->stopActionByTag(game::GameScene::kHeroBlowTag);
  hero->fireBlastPending = true;
  game::GameScene* run = scene_;
  eng::Action* blow = eng::Sequence::make(eng::Delay::create(0.001), eng::CallBack::create([run] { run->heroAttack(); }));
  blow->setTag(game::GameScene::kHeroBlowTag);
  scene_->runAction(blow);
  return true;
}

}  // namespace bench
