#include "game/widgets/PanelVeil.h"

#include <gtest/gtest.h>

#include "engine/FrameSignature.h"
#include "engine/Sprite.h"
#include "hud/HudStage.h"

using game::PanelVeil;

// The veil ends the backdrop a renderer may keep while its panel is up: what lies under it counts,
// what the panel draws over it does not, and a panel off the screen marks nothing.
TEST(PanelVeilTest, MarksWhatLiesUnderItAsTheBackdrop) {
  HudStage stage;
  eng::Sprite* under = eng::Sprite::create();
  under->setTextureRect(eng::Rect(0, 0, 40, 30));
  under->setPosition(100, 200);
  stage.layer->addChild(under);
  eng::Node* panel = eng::Node::create();
  panel->setContentSize(stage.layer->getContentSize());
  stage.layer->addChild(panel, 10);
  ASSERT_NE(PanelVeil::create(panel), nullptr);
  eng::Sprite* onPanel = eng::Sprite::create();
  onPanel->setTextureRect(eng::Rect(0, 0, 50, 20));
  onPanel->setPosition(stage.W() / 2, stage.H() / 2);
  panel->addChild(onPanel);

  eng::FrameSignature frame(stage.rt.renderer);
  auto backdrops = [&] {
    stage.rt.director().drawFrame(frame);
    return frame.backdropValues();
  };
  const auto shown = backdrops();
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_TRUE(shown[0].has_value());

  onPanel->setPositionX(onPanel->getPositionX() + 7);
  EXPECT_EQ(backdrops(), shown) << "the panel's own content is not the backdrop";
  under->setPositionX(103);
  const auto moved = backdrops();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_NE(moved[0], shown[0]) << "what lies under the veil is";
  panel->setPositionY(stage.H() * 2);
  EXPECT_TRUE(backdrops().empty()) << "a panel off the screen draws no veil and marks nothing";
}
