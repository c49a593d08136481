/*
 * Connects a layer's touch and key handlers to the director's two dispatchers.
 * listenToTapsAndKeys() builds both listeners and hands them to addSceneListeners(), which also
 * accepts listeners made elsewhere. A current director must exist before either is called.
 */
#include "game/shell/SceneInput.h"

#include <utility>

#include "engine/Director.h"

namespace game {

void addSceneListeners(eng::Node* layer, eng::TouchListener* touches, eng::KeyListener* keys) {
  eng::Director* director = eng::Director::current();
  director->getTouchDispatcher().addListener(touches, layer);
  director->getKeyDispatcher().addListener(keys, layer);
}

void listenToTapsAndKeys(eng::Node* layer, std::function<void(eng::Vec2)> onTouchBegan,
                         std::function<void(eng::KeyCode)> onKeyPressed) {
  eng::TouchListener* touches = eng::TouchListener::create();
  touches->swallowTouches = true;
  // The handler gets only the position; the listener returns true for every touch, whatever the
  // handler did with it.
  touches->onTouchBegan = [began = std::move(onTouchBegan)](eng::Touch& touch) {
    began(touch.getLocation());
    return true;
  };
  eng::KeyListener* keys = eng::KeyListener::create();
  keys->onKeyPressed = std::move(onKeyPressed);
  addSceneListeners(layer, touches, keys);
}

}  // namespace game
