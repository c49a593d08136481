/*
 * Builds small scenes on an offscreen SDL renderer and checks how the hash and the changed area of
 * a drawn frame react to edits of the nodes. A stage holds the renderer, the services, the
 * director and a box and a label on a full layer; the director walks the scene into a
 * FrameSignature, which then gives a value or an area. The first two tests compare values taken
 * before and after an edit, in the open and beneath an opaque panel. The last one feeds two walks
 * to the same signature and compares the rectangle it reports.
 */
#include "engine/FrameSignature.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/backends/sdl/PngFile.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/MemoryProgressStore.h"
#include "engine/services/NullAudioPlayer.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/RecordingAdService.h"
#include "engine/services/RecordingBrowser.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/ScriptedRandom.h"
#include "engine/services/TempDirectory.h"

using namespace eng;

namespace {

// A director on the SDL renderer, whose texts get rasters of their own as in the window.
struct SignatureStage {
  // Members are built in the order they are declared and destroyed in reverse. The log has to come
  // before the renderer that takes its address, and both of them and the services before the
  // director, which is given the renderer by reference and the services by pointer.
  RecordingLog log;
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(Size(320, 480), &log);
  MemoryProgressStore store;
  NullAudioPlayer audio;
  RecordingAdService ads;
  RecordingBrowser browser;
  ScriptedRandom random{1};
  PinnedLocalClock clock{LocalTime{}};
  Director director{*renderer, ServiceSet{&store, &audio, &ads, &browser, &log, &random, &clock}, Size(320, 480),
                    TARNWOLD_ASSET_DIR};
  Scene* scene = Scene::create();
  ColorLayer* layer = ColorLayer::create(Color4B{10, 20, 30, 255});
  Sprite* box = Sprite::create();
  Label* label = Label::createWithTTF("12", "fonts/pixel.ttf", 20);

  // The scene is complete before it is handed over, and one step is run so that a test starts from
  // a stage already in motion. The box covers x 85 to 115 and y 90 to 110, well apart from the
  // label at (200, 300).
  SignatureStage() {
    box->setTextureRect(Rect(0, 0, 30, 20));
    box->setPosition(100, 100);
    label->setPosition(200, 300);
    scene->addChild(layer);
    layer->addChild(box);
    layer->addChild(label);
    director.runWithScene(scene);
    frames(1);
  }
  // Steps have a fixed length rather than following real time, so frames(30) is half a second on
  // every machine.
  void frames(int count) {
    for (int i = 0; i < count; ++i) director.mainLoop(1.0 / 60);
  }
  // A new FrameSignature for each call means the value rests on this one walk alone, so two calls
  // can be compared directly.
  uint64_t signature() {
    FrameSignature s(*renderer);
    director.drawFrame(s);
    return s.value();
  }
};

}  // namespace

TEST(FrameSignatureTest, ChangesExactlyWhenThePictureWould) {
  struct Case {
    const char* change;
    std::function<void(SignatureStage&)> apply;
  } cases[] = {
      {"a sprite moved by a pixel", [](SignatureStage& s) { s.box->setPosition(101, 100); }},
      {"a sprite turned", [](SignatureStage& s) { s.box->setRotation(1); }},
      {"a tint", [](SignatureStage& s) { s.box->setColor(Color3B{255, 0, 0}); }},
      {"a layer's opacity", [](SignatureStage& s) { s.layer->setOpacity(254); }},
      {"a label's text", [](SignatureStage& s) { s.label->setString("13"); }},
      {"a node hidden", [](SignatureStage& s) { s.label->setVisible(false); }},
      {"a node added",
       [](SignatureStage& s) {
         Sprite* more = Sprite::create();
         more->setTextureRect(Rect(0, 0, 5, 5));
         s.layer->addChild(more);
       }},
      {"a fade under way", [](SignatureStage& s) { s.box->runAction(FadeTo::create(1, 0)); s.frames(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Each case gets its own stage, so edits do not pile up and a failure points to one change.
    SignatureStage stage;
    uint64_t still = stage.signature();
    stage.frames(30);  // time passing with nothing moving changes nothing
    // Equality here also shows that two separate signatures of the same picture agree; without it,
    // the inequality below would prove nothing.
    EXPECT_EQ(stage.signature(), still);
    c.apply(stage);
    EXPECT_NE(stage.signature(), still);
  }
}

namespace {

// A 40 x 40 panel picture, opaque inside a see-through ring four pixels wide.
std::string writePanelImage(const TempDirectory& dir) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32);
  auto* p = static_cast<uint32_t*>(s->pixels);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      // Columns and rows 4 to 35 stay opaque, a square of 32 x 32. The ring keeps the same colour
      // and differs only in alpha.
      bool ring = x < 4 || y < 4 || x >= 36 || y >= 36;
      // The pitch counts bytes and a pixel takes four, so the row step is divided by 4 to index
      // 32-bit values.
      p[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, 90, 60, 30, ring ? 0 : 255);
    }
  std::string path = (dir.path() / "panel.png").string();
  eng::savePngFile(s, path, nullptr);
  SDL_FreeSurface(s);
  return path;
}

}  // namespace

// What a panel or a layer hides does not count; what shows past it or through it does.
TEST(FrameSignatureTest, IgnoresWhatAnOpaquePanelHides) {
  TempDirectory dir;
  const std::string panelImage = writePanelImage(dir);
  using Step = std::function<void(SignatureStage&, Sprite& panel)>;
  const Step nothing = [](SignatureStage&, Sprite&) {};
  struct Case {
    const char* what;
    Step setUp, change;
    bool seen;
  } cases[] = {
      {"the sprite under the panel moved", nothing, [](SignatureStage& s, Sprite&) { s.box->setPosition(104, 97); }, false},
      {"the sprite under the panel tinted", nothing,
       [](SignatureStage& s, Sprite&) { s.box->setColor(Color3B{0, 0, 255}); }, false},
      {"the text under the panel changed", nothing, [](SignatureStage& s, Sprite&) { s.label->setString("99"); }, false},
      {"the sprite moved out past the panel's opaque part, still inside its see-through ring", nothing,
       [](SignatureStage& s, Sprite&) { s.box->setPosition(120, 100); }, true},
      {"the sprite moved under a panel a little see-through",
       [](SignatureStage&, Sprite& panel) { panel.setOpacity(250); },
       [](SignatureStage& s, Sprite&) { s.box->setPosition(104, 97); }, true},
      {"everything moved under an opaque layer over the whole screen",
       [](SignatureStage& s, Sprite&) { s.scene->addChild(ColorLayer::create(Color4B{0, 0, 0, 255}), 10); },
       [](SignatureStage& s, Sprite& panel) {
         s.box->setPosition(20, 20);
         s.label->setString("7");
         panel.setPosition(200, 200);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SignatureStage stage;
    // The label joins the box at the panel's centre, so that both start out hidden.
    stage.label->setPosition(100, 100);
    Sprite* panel = Sprite::create(panelImage);
    ASSERT_TRUE(panel);
    panel->setScale(2);  // 80 x 80 on screen, opaque 64 x 64 about the sprite at its centre
    // The opaque part now spans 68 to 132 on both axes and the whole picture 60 to 140. A box at
    // (104, 97) covers 89 to 119 by 87 to 107 and stays hidden; at (120, 100) it reaches x 135,
    // past the opaque edge but within the ring.
    panel->setPosition(100, 100);
    stage.layer->addChild(panel, 5);
    // The set-up runs before the first signature is taken, so only the change itself can make the
    // two values differ.
    c.setUp(stage, *panel);
    stage.frames(1);
    uint64_t before = stage.signature();
    c.change(stage, *panel);
    stage.frames(1);
    EXPECT_EQ(stage.signature() != before, c.seen);
  }
}

// Where two frames walked one after the other can differ: the draws that changed, where they were
// and where they are; nothing when they are the same picture; anywhere when draws came or went.
TEST(FrameSignatureTest, ChangedAreaHoldsTheChangedDrawsBeforeAndAfter) {
  using Apply = std::function<void(SignatureStage&)>;
  // The area is the union of the old and new places. The moved box goes from 85..115 by 90..110 to
  // 115..145 by 94..114, which together give 85..145 by 90..114, or 60 x 24. A tint leaves the box
  // in place, so its own 30 x 20 is the answer.
  struct Case {
    const char* change;
    Apply apply;
    std::optional<Rect> area;  // none: anywhere
  } cases[] = {
      {"nothing", [](SignatureStage&) {}, Rect()},
      // The box is 30 x 20 about its centre.
      {"the box moved", [](SignatureStage& s) { s.box->setPosition(130, 104); }, Rect(85, 90, 60, 24)},
      {"the box tinted", [](SignatureStage& s) { s.box->setColor(Color3B{255, 0, 0}); }, Rect(85, 90, 30, 20)},
      {"a node added",
       [](SignatureStage& s) {
         Sprite* more = Sprite::create();
         more->setTextureRect(Rect(0, 0, 5, 5));
         s.layer->addChild(more);
       },
       std::nullopt},
      {"a node hidden", [](SignatureStage& s) { s.box->setVisible(false); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    SignatureStage stage;
    // One signature takes both walks, unlike in the tests above, because the changed area compares
    // the latest walk with the one before it.
    FrameSignature signature(*stage.renderer);
    stage.director.drawFrame(signature);
    EXPECT_EQ(signature.changedArea(), std::nullopt) << "no frame before the first";
    c.apply(stage);
    stage.frames(1);
    stage.director.drawFrame(signature);
    const std::optional<Rect> area = signature.changedArea();
    // This must stop the case on a mismatch, since the lines below dereference both optionals. An
    // unchanged picture still has a value, an empty rectangle, and goes on to the comparisons.
    ASSERT_EQ(area.has_value(), c.area.has_value());
    if (!area) continue;
    EXPECT_FLOAT_EQ(area->minX(), c.area->minX());
    EXPECT_FLOAT_EQ(area->minY(), c.area->minY());
    EXPECT_FLOAT_EQ(area->size.width, c.area->size.width);
    EXPECT_FLOAT_EQ(area->size.height, c.area->size.height);
  }

  // A label's new text: its raster's place, old and new, and nothing of the box.
  SignatureStage stage;
  FrameSignature signature(*stage.renderer);
  stage.director.drawFrame(signature);
  stage.label->setString("1234");
  stage.frames(1);
  stage.director.drawFrame(signature);
  const std::optional<Rect> area = signature.changedArea();
  ASSERT_TRUE(area);
  EXPECT_TRUE(area->containsPoint(Vec2(200, 300)));
  // The box ends at y 110, so an area that took it in would start at 90 and fail here.
  EXPECT_GT(area->minY(), 110);
  EXPECT_LT(area->size.width, 120);
}
