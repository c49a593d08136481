#pragma once

#include "engine/Services.h"

namespace eng {
class Node;
}

namespace game {

// One line low on a screen while progress cannot be saved ("Progress cannot be saved now"), so
// that a player whose save cannot be read or written knows before leaving. `heightFraction` places
// it on the parent; nothing is added while the store saves.
void addSaveNotice(eng::Node& parent, const eng::ProgressStore& store, float heightFraction);

}  // namespace game
