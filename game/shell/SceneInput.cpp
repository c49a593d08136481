#include "game/shell/SceneInput.h"

#include <utility>

#include "engine/Director.h"

namespace game {

void listenToTapsAndKeys(eng::Node* layer, std::function<void(eng::Vec2)> onTouchBegan,
                         std::function<void(eng::KeyCode)> onKeyPressed) {
  eng::Director* director = eng::Director::current();
  eng::TouchListener* touches = eng::TouchListener::create();
  touches->swallowTouches = true;
  touches->onTouchBegan = [began = std::move(onTouchBegan)](eng::Touch& touch) {
    began(touch.getLocation());
    return true;
  };
  director->getTouchDispatcher().addListener(touches, layer);
  eng::KeyListener* keys = eng::KeyListener::create();
  keys->onKeyPressed = std::move(onKeyPressed);
  director->getKeyDispatcher().addListener(keys, layer);
}

}  // namespace game
