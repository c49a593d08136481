#pragma once

#include <functional>

#include "engine/Node.h"
#include "engine/Touch.h"

namespace game {

// The input of a scene that answers every touch as it begins: one swallowing touch listener and one
// key listener, both owned by `layer` and gone with it.
// Hands a scene's own touch and key listeners to the engine's dispatchers, owned by `layer`.
void addSceneListeners(eng::Node* layer, eng::TouchListener* touches, eng::KeyListener* keys);

void listenToTapsAndKeys(eng::Node* layer, std::function<void(eng::Vec2)> onTouchBegan,
                         std::function<void(eng::KeyCode)> onKeyPressed);

}  // namespace game
