#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backends/sdl/PngFile.h"
#include "engine/backends/sdl/ScaledCopyCut.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/TempDirectory.h"

using namespace eng;

namespace {

// A picture whose every texel has a colour of its own (its index in red, green and blue), opaque.
SDL_Surface* numberedPicture(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t index = uint32_t(y * width + x);
      static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = 0xff000000u | index;
    }
  return s;
}

// The texel index shown at each output pixel (or 0xffffffff where nothing of the picture shows).
std::vector<uint32_t> readIndices(SDL_Renderer* renderer, int width, int height) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
  for (uint32_t& p : pixels) p &= 0x00ffffffu;
  return pixels;
}


// SDL's own picture of the whole copy: a plain software renderer copying the whole picture
// unblended onto `drawn` (output pixels, top-left origin), clipped to `clip`; as two triangles from
// the corners when asked (as the engine draws every quad), or as one rectangle.
struct Corners {
  float left, top, right, bottom;
};
std::vector<uint32_t> sdlsOwnCopy(SDL_Surface* picture, Corners drawn, SDL_Rect clip, int outW, int outH,
                                  bool triangles) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_SetRenderDrawColor(renderer, 0xfe, 0xfe, 0xfe, 255);
  SDL_RenderClear(renderer);
  SDL_RenderSetClipRect(renderer, &clip);
  if (triangles) {
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex v[4] = {{{drawn.left, drawn.bottom}, white, {0, 1}},
                             {{drawn.right, drawn.bottom}, white, {1, 1}},
                             {{drawn.left, drawn.top}, white, {0, 0}},
                             {{drawn.right, drawn.top}, white, {1, 0}}};
    const int indices[6] = {0, 1, 2, 1, 3, 2};
    SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
  } else {
    const SDL_Rect rect{int(drawn.left), int(drawn.top), int(drawn.right - drawn.left), int(drawn.bottom - drawn.top)};
    SDL_RenderCopy(renderer, texture, nullptr, &rect);
  }
  std::vector<uint32_t> pixels = readIndices(renderer, outW, outH);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  return pixels;
}

}  // namespace

// The stepping the cut relies on, probed from SDL's own output: a one-row (and one-column) picture
// of numbered texels scaled onto many widths inside the output.
TEST(ScaledCopyCutTest, NearestTexelIsTheOneSdlShows) {
  const int lengths[] = {1, 3, 7, 16, 45, 100, 333, 1440};
  const int drawnSizes[] = {1, 2, 5, 17, 64, 99, 540, 1728, 2000};
  for (int length : lengths)
    for (int drawn : drawnSizes)
      for (bool vertical : {false, true}) {
        SDL_Surface* picture = vertical ? numberedPicture(1, length) : numberedPicture(length, 1);
        const int outW = vertical ? 1 : drawn, outH = vertical ? drawn : 1;
        const std::vector<uint32_t> shown =
            sdlsOwnCopy(picture, Corners{0, 0, float(outW), float(outH)}, SDL_Rect{0, 0, outW, outH}, outW, outH, false);
        SDL_FreeSurface(picture);
        for (int i = 0; i < drawn; ++i)
          ASSERT_EQ(shown[size_t(i)], uint32_t(nearestTexel(length, drawn, i)))
              << length << " texels onto " << drawn << (vertical ? " rows" : " columns") << ", pixel " << i;
      }
}

// The engine's copy of a whole opaque picture scaled across the output's edge, drawn from its
// visible part, shows exactly SDL's own picture of the whole copy: over sizes up and down, offsets
// past every edge, and a clip inside the output.
TEST(ScaledCopyCutTest, APictureAcrossTheEdgeShowsWhatSdlsWholeCopyShows) {
  TempDirectory dir;
  RecordingLog log;
  struct Case {
    int pictureW, pictureH;
    SDL_Rect drawn;  // output pixels, top-left origin
    bool clipped;    // a clip rectangle inside the screen as well
    float nudge = 0;  // added to the left edge: the menu's transforms leave a hair off a pixel
  } cases[] = {
      {1440, 640, {-594, 96, 1728, 768}, false},  // the menu's backdrop at 540x960
      {1440, 640, {-594, 96, 1728, 768}, false, -0.000061f},
      {1440, 640, {-594, 96, 1728, 768}, true},
      {1440, 640, {-594, 96, 1728, 768}, false, 0.4f},   // off the pixel grid: left to SDL
      {1440, 640, {-594, 96, 1728, 768}, false, -0.6f},
      {1440, 640, {-1188, 192, 3456, 1536}, false},  // the same at 1080x1920, cut to 540x960
      {300, 200, {-36, -12, 360, 240}, false},        // 1.2 times, past the top and the left
      {300, 200, {-36, -12, 360, 240}, true},         // the clip cuts it between texels: left to SDL
      {300, 200, {-2, 600, 600, 400}, false},         // twice, past the left and the bottom
      {300, 200, {-2, 100, 600, 400}, true},          // twice, cut by the clip on whole texels
      {100, 50, {500, 940, 80, 40}, false},           // scaled down, past the right and the bottom
      {97, 61, {-201, -99, 291, 183}, false},         // three times, past the left and the top
      {640, 1440, {-16, -100, 512, 1152}, false},     // scaled down, past three edges
      {300, 200, {-37, -11, 613, 407}, false},        // steps no span follows: left to SDL
      {300, 200, {-1, 600, 600, 400}, false},         // the edge halfway through a texel: left to SDL
      {97, 61, {-200, -100, 1000, 1201}, false},
      {50, 50, {530, 950, 51, 53}, false},            // one corner of it shows
  };
  constexpr int kW = 540, kH = 960;
  int cut = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nudge) + " " + std::to_string(c.pictureW) + "x" + std::to_string(c.pictureH) + " onto " + std::to_string(c.drawn.x) +
                 "," + std::to_string(c.drawn.y) + " " + std::to_string(c.drawn.w) + "x" + std::to_string(c.drawn.h) +
                 (c.clipped ? " clipped" : ""));
    SDL_Surface* picture = numberedPicture(c.pictureW, c.pictureH);
    const std::string path = (dir.path() / "numbered.png").string();
    ASSERT_TRUE(savePngFile(picture, path, nullptr));
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(Size(kW, kH), &log);
    ASSERT_TRUE(renderer);
    ImageInfo image;
    ASSERT_TRUE(renderer->loadImage(path, image));
    // The engine's screen counts y from the bottom.
    const float left = float(c.drawn.x) + c.nudge, right = float(c.drawn.x + c.drawn.w);
    const float top = float(kH - c.drawn.y), bottom = float(kH - c.drawn.y - c.drawn.h);
    const Vec2 corners[4] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
    const Rect clipInScreen(40, 100, 430, 700);  // from the bottom-left
    const SDL_Rect clip = c.clipped ? SDL_Rect{40, kH - 100 - 700, 430, 700} : SDL_Rect{0, 0, kW, kH};
    renderer->beginFrame(Color4B{0xfe, 0xfe, 0xfe, 255});
    renderer->fillRect(Rect(0, 0, kW, kH), Color4B{0xfe, 0xfe, 0xfe, 255});
    if (c.clipped) renderer->pushClip(clipInScreen);
    renderer->drawImage(image.id, Rect(0, 0, float(c.pictureW), float(c.pictureH)), corners, Color4B{255, 255, 255, 255});
    if (c.clipped) renderer->popClip();
    renderer->endFrame();
    const std::vector<uint32_t> engine = readIndices(renderer->sdlRenderer(), kW, kH);
    const std::vector<uint32_t> sdl =
        sdlsOwnCopy(picture, Corners{left, float(c.drawn.y), right, float(c.drawn.y + c.drawn.h)}, clip, kW, kH, true);
    SDL_FreeSurface(picture);
    long differ = 0, firstDiffer = -1;
    for (size_t i = 0; i < engine.size(); ++i)
      if (engine[i] != sdl[i] && differ++ == 0) firstDiffer = long(i);
    EXPECT_EQ(differ, 0) << "first at x " << firstDiffer % kW << ", y " << firstDiffer / kW << ": texel "
                         << (firstDiffer >= 0 ? engine[size_t(firstDiffer)] : 0) << " instead of "
                         << (firstDiffer >= 0 ? sdl[size_t(firstDiffer)] : 0);
    // Whether the engine drew from a span (or left the copy to SDL).
    const SDL_Rect output{0, 0, kW, kH};
    SDL_Rect visible{};
    if (c.nudge == 0 && SDL_IntersectRect(&c.drawn, &output, &visible) && SDL_IntersectRect(&visible, &clip, &visible) &&
        visibleTexels(c.pictureW, c.drawn.w, visible.x - c.drawn.x, visible.w) &&
        visibleTexels(c.pictureH, c.drawn.h, visible.y - c.drawn.y, visible.h))
      ++cut;
  }
  // Most of these take the cut (the menu's backdrop among them), not SDL's detour.
  EXPECT_GE(cut, 8);
  EXPECT_TRUE(visibleTexels(1440, 1728, 594, 540) && visibleTexels(640, 768, 0, 768));
}
