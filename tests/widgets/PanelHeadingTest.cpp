#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "game/hub/HeroChangeScreen.h"
#include "game/hub/ShopTable.h"
#include "game/menu/AboutTable.h"
#include "game/progression/AchievementTable.h"
#include "game/progression/CurseTable.h"
#include "hub/HubPanelStage.h"

using namespace game;

namespace {

// The title frame's picture is drawn finer than the panels, but every heading keeps the measures it
// had with a 22-unit frame: the frame fills its share of the panel, and the title's size and rise
// count 22 units per frame height whatever the picture's pixels.
constexpr float kTitleUnits = 22.0f;

struct HeadingCase {
  const char* panel;
  std::function<eng::Node*(eng::Node* layer, const GameServices& services)> open;
  const char* title;
  bool frameByHeight;  // 0.25 of the panel's height tall, else 0.8 of its width wide
  float fontShare;
  float lift;
};

TEST(PanelHeadingTest, TitleFramesFillTheirShareAndTitlesKeepTheirSizeAndRise) {
  const HeadingCase cases[] = {
      {"shop", [](eng::Node* layer, const GameServices& services) -> eng::Node* { return ShopTable::create(layer, 0, services); }, "Upgrades", true, 0.8f, 0.85f},
      {"hero", [](eng::Node* layer, const GameServices& services) -> eng::Node* { return HeroChangeScreen::create(layer, services); }, "Select hero", true, 0.5f,
       0.6f},
      {"curse", [](eng::Node* layer, const GameServices& services) -> eng::Node* { return CurseTable::create(layer, 5, services); }, "Curses & Gifts", false,
       0.7f, 0.8f},
      {"achievements", [](eng::Node* layer, const GameServices& services) -> eng::Node* { return AchievementTable::create(layer, services); }, "Achievements",
       false, 0.7f, 0.85f},
      {"about", [](eng::Node* layer, const GameServices& services) -> eng::Node* { return AboutTable::create(layer, services); }, "About", false, 0.7f, 0.85f},
  };
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(c.panel);
    HubPanelStage stage;
    eng::Node* panel = c.open(stage.layer, stage.rt.services());
    ASSERT_NE(panel, nullptr);
    const float w = panel->getContentSize().width, h = panel->getContentSize().height;
    const eng::Sprite* frame = nullptr;
    const eng::Label* title = nullptr;
    for (eng::Node* child : panel->getChildren()) {
      if (auto* sprite = dynamic_cast<eng::Sprite*>(child);
          sprite && sprite->getTexture() && sprite->getTexture()->getName() == "TextFrame.png")
        frame = sprite;
      if (auto* label = dynamic_cast<eng::Label*>(child); label && label->getString() == c.title) title = label;
    }
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(title, nullptr);
    const eng::Size box = frame->getBoundingBox().size;
    if (c.frameByHeight)
      EXPECT_NEAR(box.height, 0.25f * h, 1e-3f * h);
    else
      EXPECT_NEAR(box.width, 0.8f * w, 1e-3f * w);
    EXPECT_FLOAT_EQ(title->getFontSize(), c.fontShare * kTitleUnits);
    EXPECT_FLOAT_EQ(title->getPositionY(), h + c.lift * kTitleUnits);
  }
}

}  // namespace
