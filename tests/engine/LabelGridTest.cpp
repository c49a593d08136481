#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Director.h"  // before the services' set it fills
#include "common/RecordingServices.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRenderer.h"

using namespace eng;

namespace {

// The headless renderer, drawing into an output of another size (a letterboxed window or page),
// noting the font sizes it is asked to rasterise at.
class ScaledOutputRenderer : public HeadlessRenderer {
 public:
  explicit ScaledOutputRenderer(float output) : output_(output) {}
  float outputScale() const override { return output_; }
  TextBlock renderText(const TextRequest& request) override {
    rasterised.push_back(request.fontSize * output_);
    TextBlock block;
    block.id = 1;
    block.size = measureText(request);
    return block;
  }
  std::vector<float> rasterised;  // in output pixels

 private:
  float output_;
};

}  // namespace

// Text is rasterised at a multiple of half the font's grid in the pixels it ends up in: the largest
// not above its size on screen, never below one grid, one step more only into room it is given, and
// not at all when it has shrunk far below a grid.
TEST(LabelGridTest, TextIsRasterisedAtWholeGridMultiplesOfTheOutputsPixels) {
  struct Case {
    const char* what;
    float fontSize, nodeScale, output, grid;
    Size room;
    float expected;  // output pixels; 0: not drawn
  };
  const Size kWide(400, 100), kTight(10, 10);
  const Case cases[] = {
      {"just above a grid", 9, 1, 1, 8, {}, 8},
      {"just below one and a half grids", 11.9f, 1, 1, 8, {}, 8},
      {"just below two grids", 15.9f, 1, 1, 8, {}, 12},
      {"two grids worked out from fractions", 15.9999f, 1, 1, 8, {}, 16},
      {"on a node scaled twice", 16, 2, 1, 8, {}, 32},
      {"a little below one grid", 6.5f, 1, 1, 8, {}, 8},
      {"shrunk far below one grid", 5, 1, 1, 8, {}, 0},
      {"in a page drawn at 0.75", 8, 1, 0.75f, 8, {}, 8},
      {"in a window drawn at 1.5", 16, 1, 1.5f, 8, {}, 24},
      {"with room for a step more", 15, 1, 1, 8, kWide, 16},
      {"with too little room", 15, 1, 1, 8, kTight, 12},
      {"without a grid", 12.5f, 1, 1, 0, {}, 12.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScaledOutputRenderer renderer(c.output);
    RecordingServices services;
    Director director(renderer, services.set(), Size(540, 960), "");
    director.setTextPixelGrid(c.grid);
    Scene* scene = Scene::create();
    director.runWithScene(scene);
    Label* label = Label::createWithTTF("Req. 100", "fonts/pixel.ttf", c.fontSize);
    ASSERT_NE(label, nullptr);
    label->setScale(c.nodeScale);
    label->setRoom(c.room);
    label->setPosition(270, 480);
    scene->addChild(label);
    director.drawFrame();
    EXPECT_FLOAT_EQ(label->getDrawnFontSize(), c.expected);
    if (c.expected > 0) {
      ASSERT_EQ(renderer.rasterised.size(), 1u);
      EXPECT_NEAR(renderer.rasterised[0], c.expected, 1e-3);
      // Drawn smaller than measured, the text keeps its middle where the label's anchor puts it, to
      // the output pixel it starts on: a whole one, or nearest sampling would drop letters' stems.
      const Rect drawn = label->getDrawnRect();
      EXPECT_NEAR(drawn.midX(), 270, 0.5f / c.output + 1e-3f);
      EXPECT_NEAR(drawn.minX() * c.output, std::round(drawn.minX() * c.output), 1e-3f);
      EXPECT_NEAR(drawn.minY() * c.output, std::round(drawn.minY() * c.output), 1e-3f);
    } else {
      EXPECT_TRUE(renderer.rasterised.empty());
    }
  }
}
