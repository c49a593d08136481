#pragma once

#include "engine/Types.h"

namespace eng {
class Node;
}

// What the two hub panels share in their placement.
namespace game {

// The content size of the layer a panel is shown on (the screen when there is none).
eng::Size panelLayerSize(const eng::Node* layer);

// The uniform scale of a panel image on the layer: 0.44 of the layer's height, but never so wide
// that the panel with the close button standing out at its right leaves a narrow screen.
float panelScale(eng::Size layer, eng::Size panelImage);

// Scales a title label down, never up, so that it stays inside its title frame's window; both are
// children of the same panel.
void fitTitleInFrame(eng::Node* title, const eng::Node* titleFrame);

}  // namespace game
