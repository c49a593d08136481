#include "engine/FrameSignature.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/MemoryProgressStore.h"
#include "engine/services/NullAudioPlayer.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/RecordingAdService.h"
#include "engine/services/RecordingBrowser.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/ScriptedRandom.h"

using namespace eng;

namespace {

// A director on the SDL renderer, whose texts get rasters of their own as in the window.
struct SignatureStage {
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
  void frames(int count) {
    for (int i = 0; i < count; ++i) director.mainLoop(1.0 / 60);
  }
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
    SignatureStage stage;
    uint64_t still = stage.signature();
    stage.frames(30);  // time passing with nothing moving changes nothing
    EXPECT_EQ(stage.signature(), still);
    c.apply(stage);
    EXPECT_NE(stage.signature(), still);
  }
}
