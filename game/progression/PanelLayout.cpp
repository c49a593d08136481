#include "game/progression/PanelLayout.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Node.h"

namespace game {

namespace {
constexpr float kHeightShare = 0.44f;
// The close button reaches 0.13 panel widths past the right edge; centred, the panel and its
// button then fill 1.26 panel widths. 0.79 of the screen's width keeps them on a 9:16 screen
// and narrower ones alike (on 9:16 and wider screens the height share decides).
constexpr float kMostWidthShare = 0.79f;
// The share of a title frame's width inside its rim.
constexpr float kTitleWidthShare = 0.88f;
}  // namespace

eng::Size panelLayerSize(const eng::Node* layer) {
  if (layer) return layer->getContentSize();
  eng::Director* director = eng::Director::current();
  return director ? director->getWinSize() : eng::Size();
}

float panelScale(eng::Size layer, eng::Size panelImage) {
  if (panelImage.width <= 0 || panelImage.height <= 0) return 1;
  return std::min(kHeightShare * layer.height / panelImage.height, kMostWidthShare * layer.width / panelImage.width);
}

void fitTitleInFrame(eng::Node* title, const eng::Node* titleFrame) {
  if (!title || !titleFrame) return;
  const float room = kTitleWidthShare * titleFrame->getBoundingBox().size.width;
  const float width = title->getContentSize().width;
  if (width > room) title->setScale(room / width);
}

}  // namespace game
