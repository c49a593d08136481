#include "game/menu/MainMenuScene.h"

#include "engine/Label.h"
#include "game/shell/SceneFlow.h"

namespace game {

eng::Scene* MainMenuScene::createScene() { return createSceneWithLayer<MainMenuScene>(); }

MainMenuScene* MainMenuScene::create() { return eng::createAutoreleased<MainMenuScene>(); }

bool MainMenuScene::init() {
  if (!initWithColor(kSceneBackground)) return false;
  eng::Size size = getContentSize();
  if (eng::Label* name = eng::Label::createWithTTF("MainMenuScene", "fonts/pixel.ttf", size.height * 0.03f)) {
    name->setPosition(size.width / 2, size.height / 2);
    addChild(name);
  }
  return true;
}

}  // namespace game
