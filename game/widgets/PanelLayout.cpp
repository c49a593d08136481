#include "game/widgets/PanelLayout.h"

#include <algorithm>

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace game {

namespace {
constexpr float kHeightShare = 0.44f;
// The close button reaches 0.13 panel widths past the right edge; centred, the panel and its
// button then fill 1.26 panel widths. 0.79 of the screen's width keeps them on a 9:16 screen
// and narrower ones alike (on 9:16 and wider screens the height share decides).
constexpr float kMostWidthShare = 0.79f;
// The share of a title frame's width inside its rim.
constexpr float kTitleWidthShare = 0.88f;
// The share of a title frame's height inside its rim and inlay.
constexpr float kTitleWindowShare = 23.0f / 33.0f;
// Image pixels of the title frame per unit of the titles' measure.
constexpr float kTitleFrameFineness = 1.5f;
}  // namespace

float titleFrameHeight(const eng::Sprite& titleFrame) {
  return titleFrame.getContentSize().height / kTitleFrameFineness;
}

eng::Size panelLayerSize(const eng::Node* layer) { return layer ? layer->getContentSize() : eng::Size(); }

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

eng::Sprite* addPanelHeading(eng::Node* panel, const std::string& title, float titleLift) {
  const float w = panel->getContentSize().width;
  const float h = panel->getContentSize().height;
  float titleY = h;
  if (eng::Sprite* titleFrame = eng::Sprite::create("TextFrame.png")) {
    const float frameHeight = titleFrameHeight(*titleFrame);
    titleFrame->setAnchorPoint(eng::Vec2(0.5f, 0));
    titleFrame->setPosition(0.5f * w, h);
    titleFrame->setScale(0.8f * w / titleFrame->getContentSize().width);
    panel->addChild(titleFrame, 200);
    titleY = h + titleLift * frameHeight;
    if (eng::Label* label = eng::Label::createWithTTF(title, "fonts/pixel.ttf", 0.7f * frameHeight)) {
      label->setPosition(titleFrame->getPositionX(), titleY);
      fitTitleInFrame(label, titleFrame);
      // The frame's window: inside its rim across, 23 of its 33 art pixels high.
      const eng::Rect frameBox = titleFrame->getBoundingBox();
      label->setRoom(eng::Size(kTitleWidthShare * frameBox.size.width / label->getScaleX(),
                               kTitleWindowShare * frameBox.size.height / label->getScaleY()));
      panel->addChild(label, 300);
    }
  }
  eng::Sprite* closeButton = eng::Sprite::create("ButtonClose.png");
  if (closeButton) {
    closeButton->setAnchorPoint(eng::Vec2(0, 0.5f));
    closeButton->setPosition(0.88f * w, titleY);
    closeButton->setScale(0.25f * h / closeButton->getContentSize().height);
    panel->addChild(closeButton, 400);
  }
  return closeButton;
}

}  // namespace game
