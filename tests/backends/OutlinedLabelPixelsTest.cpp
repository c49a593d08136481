// Outlined labels through a director on the SDL software renderer: the rim baked into the label's
// raster (one quad) must give the same pixels as the text drawn nine times, eight copies in the rim's
// colour around it and the glyphs over them, as outlines were drawn before.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/backends/sdl/SdlRenderer.h"

#include "common/RecordingServices.h"

using namespace eng;

namespace {

// The renderers, the directors and the layer all take this size, and the read-back buffers are
// sized from it: 160 * 90 * 4 = 57600 bytes.
constexpr Size kScreen{160, 90};
// Goes both to setOutline and to the eight reference copies. The second test finds rim pixels by
// exactly these three values, so no ink colour there may equal it.
constexpr Color4B kRim{20, 16, 26, 255};
const std::string kFont = std::string(TARNWOLD_ASSET_DIR) + "/fonts/pixel.ttf";

// Draws every text as the eight rim copies around it and the text over them, the copies a given
// number of screen pixels apart.
class NineCopies : public Renderer {
 public:
  NineCopies(SdlRenderer& inner, float rimWidth) : inner_(inner), rimWidth_(rimWidth) {}
  bool loadImage(const std::string& path, ImageInfo& out) override { return inner_.loadImage(path, out); }
  void releaseImage(uint32_t id) override { inner_.releaseImage(id); }
  Size measureText(const TextRequest& request) override { return inner_.measureText(request); }
  TextBlock renderText(const TextRequest& request) override { return inner_.renderText(request); }
  void releaseText(uint32_t id) override { inner_.releaseText(id); }
  void beginFrame(Color4B clear) override { inner_.beginFrame(clear); }
  void drawImage(uint32_t id, const Rect& src, const Vec2 corners[4], Color4B tint) override {
    inner_.drawImage(id, src, corners, tint);
  }
  // The copies go first and the text last, since a later draw covers an earlier one and the rim
  // would otherwise hide the glyphs. The copies keep the alpha of the tint, so a faded text has a
  // rim faded alike.
  void drawText(uint32_t id, const Vec2 corners[4], Color4B tint) override {
    constexpr int kDirections[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& d : kDirections) {
      // Diagonal copies move by the full width on both axes: at width 3 the first one lies at (-3,
      // -3) from the text, not on a circle round it.
      Vec2 offset(d[0] * rimWidth_, d[1] * rimWidth_);
      Vec2 moved[4] = {corners[0] + offset, corners[1] + offset, corners[2] + offset, corners[3] + offset};
      inner_.drawText(id, moved, Color4B{kRim.r, kRim.g, kRim.b, tint.a});
    }
    inner_.drawText(id, corners, tint);
  }
  void drawTriangles(uint32_t id, const Vertex* v, int count) override { inner_.drawTriangles(id, v, count); }
  void fillRect(const Rect& rect, Color4B color) override { inner_.fillRect(rect, color); }
  void fillQuad(const Vec2 corners[4], Color4B color) override { inner_.fillQuad(corners, color); }
  void pushClip(const Rect& rect) override { inner_.pushClip(rect); }
  void popClip() override { inner_.popClip(); }
  void endFrame() override { inner_.endFrame(); }

 private:
  SdlRenderer& inner_;
  float rimWidth_;
};

struct Case {
  const char* name;
  std::string text;
  float fontSize;
  float scale;
  Color3B color;
  Size box;  // 0 x 0: as wide as the text
};

// The scene's pixels with the label outlined (or, through NineCopies, plain), read back as ARGB.
std::vector<uint8_t> picture(SdlRenderer& sdl, Renderer& drawWith, const Case& c, bool outlined) {
  // drawWith must end in sdl, because the pixels are read back from sdl whatever the director drew
  // with. NineCopies passes its draws on to it, so that holds there too.
  RecordingServices services;
  Director director(drawWith, services.set(), kScreen, TARNWOLD_ASSET_DIR);
  Scene* scene = Scene::create();
  scene->addChild(ColorLayer::create(Color4B{90, 140, 200, 255}, kScreen));
  Label* label = Label::createWithTTF(c.text, kFont, c.fontSize, c.box, TextHAlign::Center, TextVAlign::Center);
  label->setAnchorPoint(Vec2(0, 0));
  label->setPosition(12, 20);
  label->setScale(c.scale);
  label->setColor(c.color);
  // Off for the nine-copy reference, or the copies would be of a text that already has its rim.
  if (outlined) label->setOutline(kRim);
  scene->addChild(label, 1);
  director.runWithScene(scene);
  director.mainLoop(1.0 / 60);
  director.drawFrame();
  director.drawFrame();  // drawn again from the raster already made
  std::vector<uint8_t> pixels(size_t(kScreen.width * kScreen.height * 4));
  SDL_RenderReadPixels(sdl.sdlRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), int(kScreen.width) * 4);
  return pixels;
}

// Counts pixels, not bytes: one that differs in three channels counts once. Only the length of a
// bounds the loop, so b must be at least as long.
long differentPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  long n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4) n += std::memcmp(&a[i], &b[i], 4) != 0 ? 1 : 0;
  return n;
}

}  // namespace

TEST(OutlinedLabelPixelsTest, TheBakedRimDrawsTheSamePixelsAsNineCopies) {
  const Case cases[] = {
      {"one-pixel rim, white", "Hit 12!", 11, 1, Color3B{255, 255, 255}, Size()},
      {"two-pixel rim, tinted", "+45", 24, 1, Color3B{255, 220, 40}, Size()},
      {"scaled node, three-pixel rim", "x3 Gold", 12, 3, Color3B{240, 80, 60}, Size()},
      {"wrapped in a box", "two words wrap", 12, 1, Color3B{200, 255, 200}, Size(60, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto sdl = SdlRenderer::createOffscreen(kScreen, nullptr);
    ASSERT_TRUE(sdl);
    // Has to agree with the rim the label bakes, in screen pixels: 11 * 1 / 12 rounds to 1, 24 * 1
    // / 12 is 2 and 12 * 3 / 12 is 3. The lower limit keeps a rim where the size would round to 0.
    NineCopies nine(*sdl, std::max(1.0f, std::round(c.fontSize * c.scale / 12.0f)));
    std::vector<uint8_t> reference = picture(*sdl, nine, c, false);
    // Cleared so that the reference's nine draws per text cannot reach the count checked below.
    sdl->drawCallsThisFrame = 0;
    std::vector<uint8_t> baked = picture(*sdl, *sdl, c, true);
    EXPECT_EQ(differentPixels(reference, baked), 0);
    EXPECT_EQ(sdl->drawCallsThisFrame, 2u) << "the layer, and the label in one quad";
    std::vector<uint8_t> plain = picture(*sdl, *sdl, c, false);
    // Without this the comparison above could pass with a rim that is visible in neither picture.
    EXPECT_GT(differentPixels(plain, baked), 10) << "the rim shows";
  }
}

// A label whose colour changes is rasterised again in the new colour (the rim keeps its own).
TEST(OutlinedLabelPixelsTest, ANewColourMakesANewRaster) {
  auto sdl = SdlRenderer::createOffscreen(kScreen, nullptr);
  ASSERT_TRUE(sdl);
  RecordingServices services;
  Director director(*sdl, services.set(), kScreen, TARNWOLD_ASSET_DIR);
  Scene* scene = Scene::create();
  Label* label = Label::createWithTTF("HHHH", kFont, 24);
  label->setAnchorPoint(Vec2(0, 0));
  label->setPosition(10, 10);
  label->setOutline(kRim);
  scene->addChild(label);
  director.runWithScene(scene);
  director.mainLoop(1.0 / 60);
  auto inkCount = [&](Color4B ink) {
    director.drawFrame();
    std::vector<uint8_t> px(size_t(kScreen.width * kScreen.height * 4));
    // This format lays the bytes out as red, green, blue, alpha on any machine, so px[i] to px[i +
    // 2] compare directly with the colour's fields.
    SDL_RenderReadPixels(sdl->sdlRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), int(kScreen.width) * 4);
    long inked = 0, rimmed = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
      inked += px[i] == ink.r && px[i + 1] == ink.g && px[i + 2] == ink.b;
      rimmed += px[i] == kRim.r && px[i + 1] == kRim.g && px[i + 2] == kRim.b;
    }
    return std::pair<long, long>(inked, rimmed);
  };
  auto [white, rimWhite] = inkCount(Color4B{255, 255, 255, 255});
  // Changed only after the white frame is drawn, so a raster in the old colour already exists;
  // were it used again, no green would be counted.
  label->setColor(Color3B{0, 200, 0});
  auto [green, rimGreen] = inkCount(Color4B{0, 200, 0, 255});
  EXPECT_GT(white, 20);
  // The same glyphs must cover the same pixels in either colour. The lower limits of 20 keep the
  // two equalities from being met by 0 and 0.
  EXPECT_EQ(green, white);
  EXPECT_EQ(rimGreen, rimWhite);
  EXPECT_GT(rimWhite, 20);
}
