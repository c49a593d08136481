#include "game/run/GameScene.h"

#include "engine/Label.h"
#include "game/shell/SceneFlow.h"

namespace game {

eng::Scene* GameScene::createScene() { return createSceneWithLayer<GameScene>(); }

GameScene* GameScene::create() { return eng::createAutoreleased<GameScene>(); }

bool GameScene::init() {
  if (!initWithColor(kSceneBackground)) return false;
  eng::Size size = getContentSize();
  if (eng::Label* name = eng::Label::createWithTTF("GameScene", "fonts/pixel.ttf", size.height * 0.03f)) {
    name->setPosition(size.width / 2, size.height / 2);
    addChild(name);
  }
  return true;
}

}  // namespace game
