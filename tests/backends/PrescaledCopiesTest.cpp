#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/backends/sdl/PngFile.h"
#include "engine/backends/sdl/PrescaledCopies.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/TempDirectory.h"

using namespace eng;

namespace {

constexpr int kW = 400, kH = 300;

struct Lcg {
  uint32_t state;
  uint32_t next() { return state = state * 1664525u + 1013904223u; }
  int below(int n) { return int((next() >> 8) % uint32_t(n)); }
  float between(float a, float b) { return a + (b - a) * float(next() >> 8) / float(1 << 24); }
};

// Pictures as the game has them: wholly opaque, clear or opaque texels (pixel art), a sprite (an
// opaque body in a clear margin, a few clear texels inside), soft see-through texels (alpha anywhere
// between) and a glow (soft texels in a clear margin).
enum class Alpha { Opaque, ClearOrOpaque, Sprite, Soft, Glow };

SDL_Surface* picture(int width, int height, Alpha alpha, Lcg& random) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t a = 255;
      if (alpha == Alpha::ClearOrOpaque) a = random.below(3) == 0 ? 0 : 255;
      const bool margin = x < width / 5 || y < height / 4 || x >= width - width / 6 || y >= height - height / 5;
      if (alpha == Alpha::Sprite) a = margin || random.below(40) == 0 ? 0 : 255;
      if (alpha == Alpha::Glow) a = margin ? 0 : uint32_t(random.below(256));
      if (alpha == Alpha::Soft) a = uint32_t(random.below(256));
      static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = (a << 24) | (random.next() & 0xffffffu);
    }
  return s;
}

std::vector<uint32_t> readPixels(SDL_Renderer* renderer) {
  std::vector<uint32_t> pixels(size_t(kW) * size_t(kH));
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kW * 4);
  return pixels;
}

// Stripes of colours to blend onto, the same every frame.
void background(SdlRenderer& renderer) {
  renderer.beginFrame(Color4B{20, 30, 40, 255});
  for (int i = 0; i < 8; ++i)
    renderer.fillRect(Rect(float(i * 50), 0, 50, kH), Color4B{uint8_t(i * 30), uint8_t(255 - i * 25), uint8_t(i * 17 + 40), 255});
  renderer.fillRect(Rect(0, 100, kW, 80), Color4B{250, 250, 250, 97});
}

}  // namespace

// A picture drawn from a copy scaled once is SDL's own picture of the scaled draw, pixel for pixel:
// every kind of picture, tinted or not, faded, up and down, off the pixel grid, across every edge of
// the output, clipped and not. The first frame asks for a size (SDL draws it), the second makes the
// copy and draws from it, the third draws from it again.
TEST(PrescaledCopiesTest, ADrawFromTheScaledCopyIsSdlsOwnPicture) {
  TempDirectory dir;
  RecordingLog log;
  Lcg random{12345};
  struct Picture {
    int width, height;
    Alpha alpha;
  } pictures[] = {{32, 32, Alpha::Opaque},        {40, 14, Alpha::ClearOrOpaque}, {32, 32, Alpha::Soft},
                  {256, 256, Alpha::ClearOrOpaque}, {48, 24, Alpha::Opaque},       {7, 5, Alpha::Soft},
                  {32, 32, Alpha::Sprite},          {100, 22, Alpha::Sprite},      {32, 32, Alpha::Glow},
                  {13, 9, Alpha::Glow}};
  const Color4B tints[] = {{255, 255, 255, 255}, {255, 255, 255, 17}, {255, 255, 255, 221}, {250, 200, 90, 255}};
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(Size(kW, kH), &log);
  ASSERT_TRUE(renderer);
  std::vector<ImageInfo> images;
  for (const Picture& p : pictures) {
    SDL_Surface* s = picture(p.width, p.height, p.alpha, random);
    const std::string path = (dir.path() / ("picture" + std::to_string(images.size()) + ".png")).string();
    ASSERT_TRUE(savePngFile(s, path, nullptr));
    SDL_FreeSurface(s);
    ImageInfo image;
    ASSERT_TRUE(renderer->loadImage(path, image));
    images.push_back(image);
  }
  int fromCopy = 0;
  const int cases = 300;
  for (int c = 0; c < cases; ++c) {
    const size_t which = size_t(random.below(int(images.size())));
    const ImageInfo& image = images[which];
    // The whole picture or a part of it on whole texels (a frame of a strip).
    Rect source(0, 0, float(image.width), float(image.height));
    if (random.below(3) == 0 && image.width > 4) {
      const int x = random.below(image.width / 2), w = 1 + random.below(image.width - x);
      source = Rect(float(x), 0, float(w), float(image.height));
    }
    const float scale = random.between(0.4f, 6.0f);
    const float w = source.size.width * scale, h = source.size.height * scale;
    const float left = random.below(4) == 0 ? float(random.below(kW)) : random.between(-w * 0.8f, float(kW) - w * 0.2f);
    const float top = random.below(4) == 0 ? float(random.below(kH)) : random.between(-h * 0.8f, float(kH) - h * 0.2f);
    const Color4B tint = tints[random.below(4)];
    const int clipKind = random.below(3);  // none, one that cuts it, one round it
    const Rect clip = clipKind == 1 ? Rect(left + w * 0.3f, float(kH) - top - h * 0.7f, w * 0.5f, h * 0.5f)
                                    : Rect(left - 2, float(kH) - top - h - 2, w + 4, h + 4);
    const Vec2 corners[4] = {{left, float(kH) - top - h}, {left + w, float(kH) - top - h}, {left, float(kH) - top},
                             {left + w, float(kH) - top}};
    SCOPED_TRACE("case " + std::to_string(c) + ": picture " + std::to_string(which) + " at " + std::to_string(left) + "," +
                 std::to_string(top) + " " + std::to_string(w) + "x" + std::to_string(h) + " alpha " +
                 std::to_string(tint.a) + " clip " + std::to_string(clipKind));
    std::vector<uint32_t> frames[3];
    for (std::vector<uint32_t>& pixels : frames) {
      background(*renderer);
      if (clipKind) renderer->pushClip(clip);
      renderer->drawImage(image.id, source, corners, tint);
      if (clipKind) renderer->popClip();
      renderer->endFrame();
      pixels = readPixels(renderer->sdlRenderer());
    }
    fromCopy += renderer->prescaledCopyCount() > 0 ? 1 : 0;
    for (int f = 1; f < 3; ++f) {
      long differ = 0, first = -1;
      for (size_t i = 0; i < frames[0].size(); ++i)
        if (frames[f][i] != frames[0][i] && differ++ == 0) first = long(i);
      ASSERT_EQ(differ, 0) << "frame " << f + 1 << ", first at " << first % kW << "," << first / kW << ": "
                           << std::hex << frames[f][size_t(first)] << " instead of " << frames[0][size_t(first)];
    }
    // Nothing kept of a picture not drawn for a frame.
    background(*renderer);
    renderer->endFrame();
    EXPECT_EQ(renderer->prescaledCopyCount(), 0u);
  }
  // Most draws take the copy (the rest: clipped inside the output, soft edges untinted, unscaled).
  EXPECT_GE(fromCopy, cases / 3);
}

// The copy's rectangles as SDL's software renderer works out a quad's: float products cut towards
// zero, refused where a texel edge is not beyond doubt on a whole texel.
TEST(PrescaledCopiesTest, AQuadsRectanglesAreSdls) {
  struct Case {
    int textureW, textureH;
    float u0, v0, u1, v1, left, top, right, bottom;
    bool taken;
    SDL_Rect source, drawn;
  } cases[] = {
      // 2058.13 - 1354.13 is 703.9998 in floats: SDL draws 703 rows.
      {32, 32, 0, 0, 1, 1, 368, 1354.13f, 1072, 2058.13f, true, {0, 0, 32, 32}, {368, 1354, 704, 703}},
      {128, 32, 0, 0, 1, 1, -12.5f, -3.7f, 300.2f, 80.1f, true, {0, 0, 128, 32}, {-12, -3, 312, 83}},
      {48, 24, 0.25f, 0, 0.5f, 1, 10, 10, 34, 58, true, {12, 0, 12, 24}, {10, 10, 24, 48}},
      {30, 30, 1.0f / 3.0f, 0, 1, 1, 0, 0, 40, 60, true, {10, 0, 20, 30}, {0, 0, 40, 60}},
      {30, 30, 0.31f, 0, 1, 1, 0, 0, 40, 60, false, {}, {}},  // 9.3 texels in
      {32, 32, 1, 0, 0, 1, 0, 0, 64, 64, false, {}, {}},            // mirrored
      {32, 32, 0, 0, 1, 1, 64, 0, 0, 64, false, {}, {}},            // drawn mirrored
      {32, 32, 0, 0, 1, 1, 3.2f, 4, 3.9f, 40, false, {}, {}},       // less than a pixel wide
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
    const auto copy =
        PrescaledCopies::quadCopy(c.textureW, c.textureH, c.u0, c.v0, c.u1, c.v1, c.left, c.top, c.right, c.bottom);
    ASSERT_EQ(copy.has_value(), c.taken);
    if (!copy) continue;
    EXPECT_TRUE(SDL_RectEquals(&copy->source, &c.source));
    EXPECT_TRUE(SDL_RectEquals(&copy->drawn, &c.drawn));
  }
}

// A bar's fill, two triangles making an upright quad, is drawn as SDL draws those two triangles
// itself: full and part filled, on and off the pixel grid, from the first frame to the ones that
// draw it from its scaled copy.
TEST(PrescaledCopiesTest, AQuadOfTwoTrianglesIsSdlsOwnPicture) {
  TempDirectory dir;
  RecordingLog log;
  Lcg random{777};
  std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(Size(kW, kH), &log);
  ASSERT_TRUE(renderer);
  SDL_Surface* plainTarget = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* plain = SDL_CreateSoftwareRenderer(plainTarget);
  ASSERT_TRUE(plain);
  int fromCopy = 0;
  for (Alpha alpha : {Alpha::Opaque, Alpha::Sprite}) {
    SDL_Surface* s = picture(100, 22, alpha, random);
    const std::string path = (dir.path() / (alpha == Alpha::Opaque ? "fill.png" : "sprite.png")).string();
    ASSERT_TRUE(savePngFile(s, path, nullptr));
    ImageInfo image;
    ASSERT_TRUE(renderer->loadImage(path, image));
    SDL_Texture* texture = SDL_CreateTextureFromSurface(plain, s);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_FreeSurface(s);
    for (int c = 0; c < 30; ++c) {
      const float filled = random.below(2) ? 1.0f : random.between(0.05f, 1.0f);
      const float left = random.between(-40, 300), top = random.between(-20, 280);
      const float w = random.between(50, 480) * filled, h = random.between(10, 90);
      const uint8_t fade = random.below(3) == 0 ? 150 : 255;
      const Color4B colour{255, 255, 255, fade};
      const float x0 = left, x1 = left + w, y0 = float(kH) - top - h, y1 = float(kH) - top;  // from the bottom
      const Vertex v[6] = {{{x0, y0}, {0, 1}, colour},      {{x1, y0}, {filled, 1}, colour}, {{x0, y1}, {0, 0}, colour},
                           {{x1, y0}, {filled, 1}, colour}, {{x1, y1}, {filled, 0}, colour}, {{x0, y1}, {0, 0}, colour}};
      SCOPED_TRACE("case " + std::to_string(c) + " at " + std::to_string(left) + "," + std::to_string(top) + " " +
                   std::to_string(w) + "x" + std::to_string(h) + " filled " + std::to_string(filled));
      SDL_SetRenderDrawColor(plain, 20, 30, 40, 255);
      SDL_RenderClear(plain);
      SDL_Vertex sv[6];
      for (int i = 0; i < 6; ++i)
        sv[i] = SDL_Vertex{{v[i].position.x, float(kH) - v[i].position.y}, {255, 255, 255, fade},
                           {v[i].texCoord.x, v[i].texCoord.y}};
      SDL_RenderGeometry(plain, texture, sv, 6, nullptr, 0);
      const std::vector<uint32_t> expected = readPixels(plain);
      for (int frame = 0; frame < 3; ++frame) {
        renderer->beginFrame(Color4B{20, 30, 40, 255});
        renderer->drawTriangles(image.id, v, 6);
        renderer->endFrame();
        const std::vector<uint32_t> drawn = readPixels(renderer->sdlRenderer());
        long differ = 0;
        for (size_t i = 0; i < drawn.size(); ++i) differ += drawn[i] != expected[i] ? 1 : 0;
        ASSERT_EQ(differ, 0) << "frame " << frame + 1;
      }
      fromCopy += renderer->prescaledCopyCount() > 0 ? 1 : 0;
    }
    SDL_DestroyTexture(texture);
  }
  SDL_DestroyRenderer(plain);
  SDL_FreeSurface(plainTarget);
  EXPECT_GE(fromCopy, 20);  // most fills' texels fall on whole texels
}
