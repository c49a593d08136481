#pragma once

#include <string>

#include "engine/Types.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

// What the hub's and the menu's panels share in their placement.
namespace game {

// The content size of the layer a panel is shown on (nothing when there is none).
eng::Size panelLayerSize(const eng::Node* layer);

// The uniform scale of a panel image on the layer: 0.44 of the layer's height, but never so wide
// that the panel with the close button standing out at its right leaves a narrow screen.
float panelScale(eng::Size layer, eng::Size panelImage);

// Scales a title label down, never up, so that it stays inside its title frame's window; both are
// children of the same panel.
void fitTitleInFrame(eng::Node* title, const eng::Node* titleFrame);

// The height titles measure their size and rise by: the title frame's image height in the panels'
// grain. "TextFrame.png" is drawn one and a half times finer than that (33 pixels where titles count
// 22), so that its pixels come out about as large as those of the panel it stands on.
float titleFrameHeight(const eng::Sprite& titleFrame);

// A panel's heading: the title frame "TextFrame.png" standing on the panel's top edge at 0.8 of its
// width, the title (0.7 frame heights, kept inside the frame) titleLift frame heights above the edge,
// and the close button "ButtonClose.png" level with the title at 0.88 of the width, 0.25 of the
// panel's height tall. Returns the close button, null when its picture is missing.
eng::Sprite* addPanelHeading(eng::Node* panel, const std::string& title, float titleLift);

}  // namespace game
