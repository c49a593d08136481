// Colour layers drawn through a director on the SDL software renderer, compared pixel for pixel
// with reference frames made when every layer was drawn as two blended triangles: the faster fill
// of opaque, upright layers must not move a single pixel. TARNWOLD_WRITE_REFERENCE=DIR writes the
// frames into DIR instead of comparing them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/backends/sdl/PngFile.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/TempDirectory.h"

#include "common/RecordingServices.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

const fs::path kReferenceDir = fs::path(TARNWOLD_SOURCE_DIR) / "tests" / "backends" / "reference";
constexpr Size kScreen{64, 48};

// A 4x4 picture of four colours, so that a textured quad shows where it lands.
std::string writeFourColourImage(const fs::path& dir) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  auto* p = static_cast<uint32_t*>(s->pixels);
  const uint32_t colours[4] = {SDL_MapRGBA(s->format, 255, 0, 0, 255), SDL_MapRGBA(s->format, 0, 255, 0, 255),
                               SDL_MapRGBA(s->format, 0, 0, 255, 255), SDL_MapRGBA(s->format, 255, 255, 255, 128)};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) p[y * (s->pitch / 4) + x] = colours[(y / 2) * 2 + x / 2];
  std::string path = (dir / "four.png").string();
  eng::savePngFile(s, path, nullptr);
  SDL_FreeSurface(s);
  return path;
}

ColorLayer* layer(Node* parent, Color4B colour, Rect at, int z) {
  ColorLayer* l = ColorLayer::create(colour, at.size);
  l->setPosition(at.origin);
  parent->addChild(l, z);
  return l;
}

// The scene: the game's kind of full-screen layer under layers at whole and fractional places,
// scaled, turned, see-through, half off the screen, an image-less sprite and a picture.
Scene* buildScene(const std::string& image) {
  Scene* scene = Scene::create();
  ColorLayer* back = layer(scene, Color4B{40, 60, 90, 255}, Rect(0, 0, kScreen.width, kScreen.height), 0);
  layer(back, Color4B{200, 30, 30, 255}, Rect(3, 4, 20, 10), 1);
  layer(back, Color4B{30, 200, 30, 255}, Rect(30.3f, 5.6f, 20.4f, 9.7f), 2);
  layer(back, Color4B{30, 30, 200, 255}, Rect(6, 20, 8, 6), 3)->setScale(1.5f, 2.25f);
  layer(back, Color4B{250, 250, 0, 128}, Rect(10, 8, 30, 20), 4);
  layer(back, Color4B{0, 220, 220, 255}, Rect(44, 24, 12, 9), 5)->setRotation(30);
  layer(back, Color4B{220, 0, 220, 255}, Rect(-5.5f, 38, 14, 20), 6);
  layer(back, Color4B{255, 255, 255, 255}, Rect(56.7f, -3.2f, 12, 9), 7)->setScale(-1, 1);
  Sprite* flat = Sprite::create();
  flat->setTextureRect(Rect(0, 0, 7, 5));
  flat->setColor(Color3B{255, 128, 0});
  flat->setPosition(40.5f, 40.5f);
  back->addChild(flat, 8);
  if (Sprite* picture = Sprite::create(image)) {
    picture->setScale(3);
    picture->setPosition(22, 33);
    back->addChild(picture, 9);
  }
  return scene;
}

// The whole output, bars included, as 24-bit pixels.
SDL_Surface* readOutput(SDL_Renderer* renderer) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch);
  return shot;
}

// The first pixel that differs, or an empty string.
std::string firstDifference(SDL_Surface* a, SDL_Surface* b) {
  if (a->w != b->w || a->h != b->h)
    return "size " + std::to_string(a->w) + "x" + std::to_string(a->h) + " against " + std::to_string(b->w) + "x" +
           std::to_string(b->h);
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      auto* pa = static_cast<uint8_t*>(a->pixels) + y * a->pitch + x * 3;
      auto* pb = static_cast<uint8_t*>(b->pixels) + y * b->pitch + x * 3;
      if (pa[0] != pb[0] || pa[1] != pb[1] || pa[2] != pb[2])
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + " from the top): drawn (" +
               std::to_string(pa[0]) + ", " + std::to_string(pa[1]) + ", " + std::to_string(pa[2]) +
               "), reference (" + std::to_string(pb[0]) + ", " + std::to_string(pb[1]) + ", " + std::to_string(pb[2]) +
               ")";
    }
  return "";
}

}  // namespace

TEST(ColorLayerPixelsTest, LayersDrawTheSamePixelsAsTheReferenceFrames) {
  // The screen's own size, and a larger output with a fractional scale and bars above and below.
  struct Case {
    const char* reference;
    int outputWidth, outputHeight;
  } cases[] = {{"color-layers-64x48.png", 64, 48}, {"color-layers-100x90.png", 100, 90}};
  TempDirectory dir;
  std::string image = writeFourColourImage(dir.path());
  const char* writeTo = std::getenv("TARNWOLD_WRITE_REFERENCE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, c.outputWidth, c.outputHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(sdl);
    RecordingServices services;
    SDL_Surface* drawn = nullptr;
    {
      std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createForRenderer(sdl, kScreen, &services.log);
      renderer->setBarColor(Color4B{33, 30, 39, 255});  // the reference frames' bars
      Director director(*renderer, services.set(), kScreen, dir.path().string());
      director.runWithScene(buildScene(image));
      director.mainLoop(1.0 / 60);
      director.drawFrame();
      director.drawFrame();  // a second frame over the first changes nothing
      drawn = readOutput(sdl);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(target);
    if (writeTo) {
      EXPECT_TRUE(eng::savePngFile(drawn, (fs::path(writeTo) / c.reference).string(), nullptr));
    } else {
      SDL_Surface* loaded = eng::loadPngFile((kReferenceDir / c.reference).string(), nullptr);
      ASSERT_TRUE(loaded) << "no reference frame " << (kReferenceDir / c.reference);
      SDL_Surface* reference = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
      SDL_FreeSurface(loaded);
      EXPECT_EQ(firstDifference(drawn, reference), "");
      SDL_FreeSurface(reference);
    }
    SDL_FreeSurface(drawn);
  }
}
