#include "game/hub/ShopScene.h"

#include "engine/Label.h"
#include "game/shell/SceneFlow.h"

namespace game {

eng::Scene* ShopScene::createScene() { return createSceneWithLayer<ShopScene>(); }

ShopScene* ShopScene::create() { return eng::createAutoreleased<ShopScene>(); }

bool ShopScene::init() {
  if (!initWithColor(kSceneBackground)) return false;
  eng::Size size = getContentSize();
  if (eng::Label* name = eng::Label::createWithTTF("ShopScene", "fonts/pixel.ttf", size.height * 0.03f)) {
    name->setPosition(size.width / 2, size.height / 2);
    addChild(name);
  }
  return true;
}

}  // namespace game
