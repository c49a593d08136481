// What lies under a panel's veil kept in a canvas on the SDL software renderer: the frames drawn from
// the canvas must be the very pixels of the frame drawn whole, and the canvas must follow every
// change under the veil while ignoring changes above it.
#include "engine/BackdropCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/sdl/SdlRenderer.h"

#include "common/RecordingServices.h"

using namespace eng;
using Mode = BackdropCache::Mode;

namespace {

constexpr Size kScreen{96, 160};

// A see-through veil over the whole screen that ends the backdrop, as a panel's does.
class Veil : public Node {
 public:
  static Veil* create() { return createAutoreleased<Veil>(); }
  void draw(Renderer& renderer, const Transform&, uint8_t, Color3B) override {
    renderer.fillRect(Rect(0, 0, kScreen.width, kScreen.height), Color4B{0, 0, 0, 170});
    renderer.backdropEndsHere();
  }
};

// A still world under a veil and a panel over it: pictures scaled, turned, see-through and at
// fractional places, a label, the veil, then the panel's own picture and label.
struct Stage {
  RecordingServices services;
  SDL_Surface* surface;
  SDL_Renderer* sdl;
  std::unique_ptr<SdlRenderer> renderer;
  std::unique_ptr<Director> director;
  Sprite* walker = nullptr;
  Node* panel = nullptr;
  Label* panelText = nullptr;
  Veil* veil = nullptr;

  explicit Stage(int outputWidth = int(kScreen.width), int outputHeight = int(kScreen.height))
      : surface(SDL_CreateRGBSurfaceWithFormat(0, outputWidth, outputHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
        sdl(SDL_CreateSoftwareRenderer(surface)),
        renderer(SdlRenderer::createForRenderer(sdl, kScreen, &services.log)) {
    renderer->setBarColor(Color4B{33, 30, 39, 255});
    director = std::make_unique<Director>(*renderer, services.set(), kScreen, TARNWOLD_ASSET_DIR);
    Scene* scene = Scene::create();
    ColorLayer* world = ColorLayer::create(Color4B{90, 140, 200, 255}, kScreen);
    scene->addChild(world);
    walker = Sprite::create("Trap2.png");
    walker->setPosition(30.5f, 40.25f);
    walker->setScale(2.5f);
    world->addChild(walker, 1);
    Sprite* turned = Sprite::create("Trap2.png");
    turned->setPosition(60, 100);
    turned->setRotation(30);
    turned->setOpacity(150);
    world->addChild(turned, 2);
    Label* score = Label::createWithTTF("123", "fonts/pixel.ttf", 16);
    score->setPosition(48, 140);
    world->addChild(score, 3);
    panel = Node::create();
    panel->setContentSize(kScreen);
    veil = Veil::create();
    panel->addChild(veil, -1000);
    Sprite* frame = Sprite::create();
    frame->setTextureRect(Rect(0, 0, 70, 50));
    frame->setColor(Color3B{200, 180, 120});
    frame->setPosition(48, 80);
    panel->addChild(frame);
    panelText = Label::createWithTTF("Pause", "fonts/pixel.ttf", 16);
    panelText->setPosition(48, 82.5f);
    panel->addChild(panelText, 1);
    scene->addChild(panel, 10);
    director->runWithScene(scene);
    director->mainLoop(1.0 / 60);
  }
  ~Stage() {
    director.reset();
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }

  std::vector<uint8_t> pixels() const {
    std::vector<uint8_t> out(size_t(surface->w) * size_t(surface->h) * 4);
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), surface->w * 4);
    return out;
  }
  // The picture drawn whole, every draw of the tree, straight into the renderer.
  std::vector<uint8_t> wholeFrame() {
    director->drawFrame(*renderer);
    return pixels();
  }
  Mode drawThrough(BackdropCache& cache) {
    cache.drawFrame([this](Renderer& r, const Node::DrawState& root) { director->drawFrame(r, root); });
    return cache.lastMode();
  }
};

long differentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return -1;
  long n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4) n += std::memcmp(&a[i], &b[i], 4) != 0 ? 1 : 0;
  return n;
}

}  // namespace

TEST(BackdropCacheTest, FramesFromTheCanvasAreTheWholeFramesPixels) {
  // The screen's own size, and a larger output with a fractional scale and bars beside the screen.
  struct Size2 {
    int width, height;
  } outputs[] = {{96, 160}, {150, 190}};
  for (Size2 output : outputs) {
    SCOPED_TRACE(std::to_string(output.width) + "x" + std::to_string(output.height));
    Stage stage(output.width, output.height);
    BackdropCache cache(*stage.renderer);
    const std::vector<uint8_t> whole = stage.wholeFrame();
    // Seen once, then the same twice running: the canvas is filled, then copied.
    const Mode expected[] = {Mode::Whole, Mode::Whole, Mode::FillingCanvas, Mode::FromCanvas, Mode::FromCanvas};
    for (size_t frame = 0; frame < std::size(expected); ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      EXPECT_EQ(stage.drawThrough(cache), expected[frame]);
      EXPECT_EQ(differentPixels(stage.pixels(), whole), 0);
    }
  }
}

// A frame from the canvas visits only the path down to the veil and what follows it: what lies under
// the veil is worked out by the signature walk alone, and nothing after the veil is left out (the
// panel's own picture, drawn after its veil, among it).
TEST(BackdropCacheTest, FramesFromTheCanvasVisitOnlyWhatFollowsTheBackdrop) {
  struct Counted : Node {
    static Counted* create() { return createAutoreleased<Counted>(); }
    void draw(Renderer&, const Transform&, uint8_t, Color3B) override { ++draws; }
    int draws = 0;
  };
  Stage stage;
  Counted* under = Counted::create();
  stage.director->getRunningScene()->addChild(under, 5);
  Counted* beforeVeil = Counted::create();
  stage.panel->addChild(beforeVeil, -2000);
  Counted* panelPicture = Counted::create();
  stage.veil->retain();
  stage.veil->removeFromParent();
  panelPicture->addChild(stage.veil, -1000);
  stage.veil->release();
  stage.panel->addChild(panelPicture, -1);
  Counted* above = Counted::create();
  stage.panel->addChild(above, 3);
  BackdropCache cache(*stage.renderer);
  // Walks of a frame (the signature's, the draw's) that reach each node.
  struct Frame {
    Mode mode;
    int under, beforeVeil, panelPicture, above;
  } frames[] = {{Mode::Whole, 1, 1, 1, 1},         {Mode::Whole, 2, 2, 2, 2},
                {Mode::FillingCanvas, 2, 2, 2, 2}, {Mode::FromCanvas, 1, 1, 2, 2},
                {Mode::FromCanvas, 1, 1, 2, 2}};
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const std::vector<uint8_t> whole = stage.wholeFrame();
    for (Counted* c : {under, beforeVeil, panelPicture, above}) c->draws = 0;
    EXPECT_EQ(stage.drawThrough(cache), frames[i].mode);
    EXPECT_EQ(differentPixels(stage.pixels(), whole), 0);
    EXPECT_EQ(under->draws, frames[i].under);
    EXPECT_EQ(beforeVeil->draws, frames[i].beforeVeil);
    EXPECT_EQ(panelPicture->draws, frames[i].panelPicture);
    EXPECT_EQ(above->draws, frames[i].above);
  }
}

TEST(BackdropCacheTest, FollowsChangesUnderTheVeilAndIgnoresThoseAboveIt) {
  Stage stage;
  BackdropCache cache(*stage.renderer);
  for (int i = 0; i < 4; ++i) stage.drawThrough(cache);
  ASSERT_EQ(cache.lastMode(), Mode::FromCanvas);
  struct Step {
    const char* change;
    void (*apply)(Stage&);
    Mode expected;
  } steps[] = {
      {"the panel's text changes", [](Stage& s) { s.panelText->setString("Paused"); }, Mode::FromCanvas},
      {"the panel moves", [](Stage& s) { s.panelText->setPositionY(90); }, Mode::FromCanvas},
      {"a picture under the veil moves", [](Stage& s) { s.walker->setPositionX(33); }, Mode::Whole},
      {"it holds still", [](Stage&) {}, Mode::FillingCanvas},
      {"it still holds still", [](Stage&) {}, Mode::FromCanvas},
      {"it is tinted", [](Stage& s) { s.walker->setColor(Color3B{255, 0, 0}); }, Mode::Whole},
      {"the bars change colour", [](Stage& s) { s.renderer->setBarColor(Color4B{0, 90, 0, 255}); }, Mode::Whole},
      {"all holds still", [](Stage&) {}, Mode::FillingCanvas},
      {"the veil is gone", [](Stage& s) { s.veil->setVisible(false); }, Mode::Whole},
      // The canvas went with it: the backdrop is kept afresh.
      {"the veil is back", [](Stage& s) { s.veil->setVisible(true); }, Mode::Whole},
      {"the backdrop as before", [](Stage&) {}, Mode::Whole},
      {"still as before", [](Stage&) {}, Mode::FillingCanvas},
      {"and from then on", [](Stage&) {}, Mode::FromCanvas},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply(stage);
    const std::vector<uint8_t> whole = stage.wholeFrame();
    EXPECT_EQ(stage.drawThrough(cache), step.expected);
    EXPECT_EQ(differentPixels(stage.pixels(), whole), 0);
  }
}

namespace {

// Pixels that differ inside an output rectangle, the outputs `width` pixels wide.
long differentPixelsIn(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, const SDL_Rect& r) {
  if (a.size() != b.size()) return -1;
  long n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
      n += std::memcmp(&a[i], &b[i], 4) != 0 ? 1 : 0;
    }
  return n;
}

}  // namespace

// A window that shows only the part of a frame that changed: drawn only there, over whatever the
// output held, that part must have the very pixels of the frame drawn whole, kept backdrop or not.
TEST(BackdropCacheTest, AFrameDrawnInPartHasTheWholeFramesPixelsThere) {
  struct Size2 {
    int width, height;
  } outputs[] = {{96, 160}, {150, 190}};
  for (Size2 output : outputs) {
    SCOPED_TRACE(std::to_string(output.width) + "x" + std::to_string(output.height));
    Stage stage(output.width, output.height);
    // A picture scaled by an odd amount under the panel's text, which a part's edge cuts through.
    Sprite* plate = Sprite::create("Trap2.png");
    plate->setScale(3.37f);
    plate->setPosition(47.6f, 81.2f);
    stage.panel->addChild(plate);
    stage.director->mainLoop(1.0 / 60);
    BackdropCache cache(*stage.renderer);
    FrameSignature signature(*stage.renderer);  // walked every frame, as the window's loop does
    for (int i = 0; i < 4; ++i) {
      stage.director->drawFrame(signature);
      stage.drawThrough(cache);
    }
    ASSERT_EQ(cache.lastMode(), Mode::FromCanvas);
    struct Step {
      const char* change;
      void (*apply)(Stage&);
      Mode expected;
      bool inPart;  // drawn in part: a canvas being filled takes the whole frame
    } steps[] = {
        {"the panel's text changes", [](Stage& s) { s.panelText->setString("Pausd"); }, Mode::FromCanvas, true},
        {"and again", [](Stage& s) { s.panelText->setString("Pa"); }, Mode::FromCanvas, true},
        {"it moves by a fraction", [](Stage& s) { s.panelText->setPosition(47.3f, 81.6f); }, Mode::FromCanvas, true},
        {"a picture under the veil moves", [](Stage& s) { s.walker->setPositionX(34); }, Mode::Whole, true},
        {"it holds still under a new text", [](Stage& s) { s.panelText->setString("P"); }, Mode::FillingCanvas, false},
        {"the veil is gone", [](Stage& s) { s.veil->setVisible(false); }, Mode::Whole, false},
        {"the walker fades a little", [](Stage& s) { s.walker->setOpacity(200); }, Mode::Whole, true},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.change);
      step.apply(stage);
      stage.director->drawFrame(signature);
      const std::optional<SDL_Rect> part = stage.renderer->limitNextFrameTo(signature.changedArea());
      // What the output held before does not matter to the part.
      SDL_SetRenderDrawColor(stage.sdl, 255, 0, 255, 255);
      SDL_RenderClear(stage.sdl);
      EXPECT_EQ(stage.drawThrough(cache), step.expected);
      const std::vector<uint8_t> drawn = stage.pixels();
      const std::vector<uint8_t> whole = stage.wholeFrame();
      if (!step.inPart) {
        EXPECT_EQ(differentPixels(drawn, whole), 0) << "drawn whole";
        continue;
      }
      ASSERT_TRUE(part.has_value());
      EXPECT_LT(part->w * part->h, output.width * output.height / 2) << "a small part";
      EXPECT_EQ(differentPixelsIn(drawn, whole, output.width, *part), 0);
      EXPECT_GT(differentPixels(drawn, whole), 0) << "drawn in part alone";
    }
  }
}

TEST(BackdropCacheTest, AScrollingListKeepsThePanelDrawnBeforeIt) {
  Stage stage;
  ScrollView* list = ScrollView::create();
  list->setContentSize(Size(60, 40));
  list->setInnerContainerSize(Size(60, 120));
  list->setPosition(18, 30);
  Sprite* row = Sprite::create("Trap2.png");
  row->setPosition(30, 60);
  row->setScale(1.5f);
  list->getInnerContainer()->addChild(row);
  stage.panel->addChild(list, 2);
  BackdropCache cache(*stage.renderer);
  for (int i = 0; i < 4; ++i) stage.drawThrough(cache);
  ASSERT_EQ(cache.lastMode(), Mode::FromCanvas);
  struct Step {
    const char* change;
    void (*apply)(Stage&, ScrollView&);
    Mode expected;
  } steps[] = {
      // The canvas holds the panel up to the list; the list moves over it.
      {"the list scrolls", [](Stage&, ScrollView& l) { l.scrollToOffset(20); }, Mode::FromCanvas},
      {"it scrolls on", [](Stage&, ScrollView& l) { l.scrollToOffset(37.5f); }, Mode::FromCanvas},
      // The panel's own text is before the list: the backdrop under the veil alone holds still.
      {"the panel's text changes", [](Stage& s, ScrollView&) { s.panelText->setString("Go"); }, Mode::FillingCanvas},
      {"and changes again", [](Stage& s, ScrollView&) { s.panelText->setString("Went"); }, Mode::FromCanvas},
      {"then holds still", [](Stage&, ScrollView&) {}, Mode::FillingCanvas},
      {"while the list scrolls", [](Stage&, ScrollView& l) { l.scrollToOffset(5); }, Mode::FromCanvas},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply(stage, *list);
    const std::vector<uint8_t> whole = stage.wholeFrame();
    EXPECT_EQ(stage.drawThrough(cache), step.expected);
    EXPECT_EQ(differentPixels(stage.pixels(), whole), 0);
  }
}

TEST(BackdropCacheTest, NothingIsKeptInsideAClipOrWithoutCanvases) {
  {
    SCOPED_TRACE("a veil inside a clip");
    Stage stage;
    struct Clip : Node {
      static Clip* create() { return createAutoreleased<Clip>(); }
      void visit(Renderer& renderer, const DrawState& state) override {
        renderer.pushClip(Rect(0, 0, kScreen.width, kScreen.height / 2));
        Node::visit(renderer, state);
        renderer.popClip();
      }
    };
    Clip* clip = Clip::create();
    stage.veil->retain();
    stage.veil->removeFromParent();
    clip->addChild(stage.veil);
    stage.veil->release();
    stage.panel->addChild(clip, -1000);
    BackdropCache cache(*stage.renderer);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stage.drawThrough(cache), Mode::Whole);
  }
  {
    SCOPED_TRACE("a renderer that keeps no canvases");
    HeadlessRenderer headless;
    RecordingServices services;
    Director director(headless, services.set(), kScreen, TARNWOLD_ASSET_DIR);
    Scene* scene = Scene::create();
    scene->addChild(Veil::create());
    director.runWithScene(scene);
    BackdropCache cache(headless);
    int walks = 0;
    for (int i = 0; i < 4; ++i) {
      cache.drawFrame([&](Renderer& r, const Node::DrawState& root) {
        ++walks;
        director.drawFrame(r, root);
      });
      EXPECT_EQ(cache.lastMode(), Mode::Whole);
    }
    EXPECT_EQ(walks, 4) << "no walk for a signature where nothing can be kept";
  }
}

TEST(BackdropCacheTest, TheDirectorDrawsThroughIt) {
  Stage stage;
  const std::vector<uint8_t> whole = stage.wholeFrame();
  for (int frame = 0; frame < 5; ++frame) {
    stage.director->drawFrame();
    EXPECT_EQ(differentPixels(stage.pixels(), whole), 0) << "frame " << frame;
  }
  // From the canvas: the copy and the panel's two draws, none of the world's.
  EXPECT_EQ(stage.renderer->drawCallsThisFrame, 3u);
}
