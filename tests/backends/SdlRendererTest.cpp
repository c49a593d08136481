#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/backends/sdl/PngFile.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/TempDirectory.h"

#include "common/RecordingServices.h"

using namespace eng;

namespace {

constexpr Color4B kClear{10, 20, 30, 255};
const std::string kFont = std::string(TARNWOLD_ASSET_DIR) + "/fonts/pixel.ttf";

// An opaque colour as read back from the output.
struct Rgb {
  int r = 0, g = 0, b = 0;
  Rgb() = default;
  Rgb(int red, int green, int blue) : r(red), g(green), b(blue) {}
  Rgb(Color4B c) : r(c.r), g(c.g), b(c.b) {}  // NOLINT: the colours drawn compare with those read
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, Rgb c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// The colour drawn at a pixel, x from the left and y from the bottom as the engine counts.
Rgb pixelAt(SdlRenderer& renderer, int x, int yFromBottom) {
  int h = static_cast<int>(renderer.letterbox().screen.height);
  SDL_Rect one{x, h - 1 - yFromBottom, 1, 1};
  uint8_t rgb[4] = {0, 0, 0, 0};
  SDL_RenderReadPixels(renderer.sdlRenderer(), &one, SDL_PIXELFORMAT_RGB24, rgb, 4);
  return Rgb(rgb[0], rgb[1], rgb[2]);
}

bool near(Rgb a, Rgb b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A PNG of 4x4 pixels in four 2x2 quadrants: red, green on the top; blue, white below. (SDL's
// software renderer maps a 2x2 texture wrongly when it is turned or mirrored; no picture is that small.)
std::string writeQuadrantImage(const std::filesystem::path& dir) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  auto* p = static_cast<uint32_t*>(s->pixels);
  int stride = s->pitch / 4;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      bool right = x >= 2, bottom = y >= 2;
      p[y * stride + x] = !bottom ? (right ? SDL_MapRGBA(s->format, 0, 255, 0, 255) : SDL_MapRGBA(s->format, 255, 0, 0, 255))
                                  : (right ? SDL_MapRGBA(s->format, 255, 255, 255, 255)
                                           : SDL_MapRGBA(s->format, 0, 0, 255, 255));
    }
  std::string path = (dir / "quadrants.png").string();
  eng::savePngFile(s, path, nullptr);
  SDL_FreeSurface(s);
  return path;
}

void corners(Rect r, Vec2 out[4]) {
  out[0] = {r.minX(), r.minY()};
  out[1] = {r.maxX(), r.minY()};
  out[2] = {r.minX(), r.maxY()};
  out[3] = {r.maxX(), r.maxY()};
}

struct RendererFixture : ::testing::Test {
  RendererFixture() : renderer(SdlRenderer::createOffscreen(Size(100, 80), &log)) {}
  RecordingLog log;
  std::unique_ptr<SdlRenderer> renderer;
  TempDirectory dir;
};

}  // namespace

TEST(LetterboxTest, KeepsTheScreenAndCentresItInTheOutput) {
  struct Case {
    int outputW, outputH;
    float scale, offsetX, offsetY;
  } cases[] = {
      {540, 960, 1, 0, 0},       // the screen's own size
      {1080, 1920, 2, 0, 0},     // twice as large
      {1280, 960, 1, 370, 0},    // wide window: bars left and right
      {540, 1200, 1, 0, 120},    // tall window: bars above and below
      {270, 480, 0.5f, 0, 0},    // smaller
  };
  for (const Case& c : cases) {
    Letterbox box = Letterbox::fit(Size(540, 960), c.outputW, c.outputH);
    EXPECT_FLOAT_EQ(box.scale, c.scale) << c.outputW << "x" << c.outputH;
    EXPECT_FLOAT_EQ(box.offsetX, c.offsetX) << c.outputW << "x" << c.outputH;
    EXPECT_FLOAT_EQ(box.offsetY, c.offsetY) << c.outputW << "x" << c.outputH;
    // The screen's bottom-left corner lands at the bottom-left of the box, and maps back.
    Vec2 out = box.toOutput(Vec2(0, 0));
    EXPECT_FLOAT_EQ(out.x, c.offsetX);
    EXPECT_FLOAT_EQ(out.y, c.offsetY + 960 * c.scale);
    Vec2 back = box.toScreen(box.toOutput(Vec2(123, 456)));
    EXPECT_NEAR(back.x, 123, 1e-3);
    EXPECT_NEAR(back.y, 456, 1e-3);
  }
}

TEST_F(RendererFixture, DrawsInScreenPixelsFromTheBottomLeft) {
  ASSERT_TRUE(renderer);
  renderer->beginFrame(kClear);
  renderer->fillRect(Rect(0, 0, 10, 10), Color4B{255, 0, 0, 255});
  // A flat triangle pair at the top right.
  Color4B green{0, 255, 0, 255};
  Vertex v[6] = {{{80, 60}, {}, green}, {{100, 60}, {}, green}, {{80, 80}, {}, green},
                 {{100, 60}, {}, green}, {{100, 80}, {}, green}, {{80, 80}, {}, green}};
  renderer->drawTriangles(0, v, 6);
  // Half-transparent white over the clear colour.
  renderer->fillRect(Rect(40, 30, 10, 10), Color4B{255, 255, 255, 128});
  renderer->endFrame();

  EXPECT_EQ(pixelAt(*renderer, 2, 2), Rgb(255, 0, 0));
  EXPECT_EQ(pixelAt(*renderer, 2, 77), Rgb(kClear));
  EXPECT_EQ(pixelAt(*renderer, 95, 75), Rgb(green));
  EXPECT_EQ(pixelAt(*renderer, 95, 5), Rgb(kClear));
  Rgb blended = pixelAt(*renderer, 45, 35);
  EXPECT_TRUE(near(blended, Color4B{133, 138, 143, 255}, 3)) << blended;
}

TEST_F(RendererFixture, ScalesImagesNearestNeighbourAndTintsThem) {
  ASSERT_TRUE(renderer);
  ImageInfo image;
  ASSERT_TRUE(renderer->loadImage(writeQuadrantImage(dir.path()), image));
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.height, 4);
  renderer->beginFrame(kClear);
  Vec2 at[4];
  corners(Rect(0, 0, 40, 40), at);
  renderer->drawImage(image.id, Rect(0, 0, 4, 4), at, Color4B{255, 255, 255, 255});
  corners(Rect(50, 0, 40, 40), at);
  renderer->drawImage(image.id, Rect(0, 0, 4, 4), at, Color4B{128, 128, 128, 255});
  // Only the image's top-right pixel (green), stretched over a square.
  corners(Rect(0, 50, 20, 20), at);
  renderer->drawImage(image.id, Rect(3, 0, 1, 1), at, Color4B{255, 255, 255, 255});

  struct Probe {
    int x, y;
    Color4B expected;
  } probes[] = {
      // Every pixel of a 20x20 quadrant is the image pixel's own colour, right up to the edges.
      {1, 38, {255, 0, 0, 255}},    {19, 21, {255, 0, 0, 255}},   {21, 38, {0, 255, 0, 255}},
      {38, 21, {0, 255, 0, 255}},   {1, 1, {0, 0, 255, 255}},     {19, 19, {0, 0, 255, 255}},
      {21, 1, {255, 255, 255, 255}}, {38, 18, {255, 255, 255, 255}},
      // Tinted grey: each channel multiplied.
      {70, 10, {128, 128, 128, 255}}, {55, 35, {128, 0, 0, 255}},
      {10, 60, {0, 255, 0, 255}},
  };
  for (const Probe& p : probes) {
    Rgb got = pixelAt(*renderer, p.x, p.y);
    EXPECT_TRUE(near(got, p.expected, 1)) << "at " << p.x << "," << p.y << ": " << got << " expected " << Rgb(p.expected);
  }
}

TEST_F(RendererFixture, RotatedQuadsFollowTheirCorners) {
  ASSERT_TRUE(renderer);
  ImageInfo image;
  ASSERT_TRUE(renderer->loadImage(writeQuadrantImage(dir.path()), image));
  renderer->beginFrame(kClear);
  // A quarter turn clockwise: the image's top edge now runs down the right side.
  Vec2 at[4] = {{0, 40}, {0, 0}, {40, 40}, {40, 0}};
  renderer->drawImage(image.id, Rect(0, 0, 4, 4), at, Color4B{255, 255, 255, 255});
  EXPECT_TRUE(near(pixelAt(*renderer, 30, 30), Color4B{255, 0, 0, 255}, 1));    // top-left: red
  EXPECT_TRUE(near(pixelAt(*renderer, 30, 10), Color4B{0, 255, 0, 255}, 1));    // top-right: green
  EXPECT_TRUE(near(pixelAt(*renderer, 10, 30), Color4B{0, 0, 255, 255}, 1));    // bottom-left: blue
  EXPECT_TRUE(near(pixelAt(*renderer, 10, 10), Color4B{255, 255, 255, 255}, 1));
}

TEST_F(RendererFixture, NestedClipsIntersectAndAnEmptyClipDrawsNothing) {
  ASSERT_TRUE(renderer);
  renderer->beginFrame(kClear);
  Color4B red{255, 0, 0, 255};
  renderer->pushClip(Rect(10, 10, 50, 50));
  renderer->pushClip(Rect(40, 40, 50, 50));  // leaves 40..60 on both axes
  renderer->fillRect(Rect(0, 0, 100, 80), red);
  renderer->pushClip(Rect(0, 0, 5, 5));      // outside the one below: nothing
  renderer->fillRect(Rect(0, 0, 100, 80), Color4B{0, 255, 0, 255});
  renderer->popClip();
  renderer->popClip();
  renderer->popClip();
  renderer->fillRect(Rect(90, 0, 10, 10), Color4B{0, 0, 255, 255});  // no clip left

  EXPECT_EQ(pixelAt(*renderer, 50, 50), Rgb(red));
  EXPECT_EQ(pixelAt(*renderer, 35, 50), Rgb(kClear));
  EXPECT_EQ(pixelAt(*renderer, 50, 62), Rgb(kClear));
  EXPECT_EQ(pixelAt(*renderer, 2, 2), Rgb(kClear));
  EXPECT_EQ(pixelAt(*renderer, 95, 5), Rgb(0, 0, 255));
}

TEST_F(RendererFixture, TextIsWhiteSizedAsMeasuredAndAlignedInItsBox) {
  ASSERT_TRUE(renderer);
  TextRequest line;
  line.fontFile = kFont;
  line.fontSize = 16;
  line.text = "Tarnwold";
  Size measured = renderer->measureText(line);
  TextBlock block = renderer->renderText(line);
  ASSERT_TRUE(block.fontLoaded);
  ASSERT_NE(block.id, 0u);
  EXPECT_EQ(block.size, measured);
  EXPECT_GT(measured.width, 16 * 3);

  // Wrapped in a narrow box, the text takes more lines.
  TextRequest wrapped = line;
  wrapped.text = "one two three four";
  wrapped.dimensions = Size(60, 0);
  Size tall = renderer->measureText(wrapped);
  EXPECT_LE(tall.width, 60);
  EXPECT_GE(tall.height, 3 * measured.height);

  // One letter at the right and the bottom of a box: its white pixels sit in that corner.
  TextRequest boxed = line;
  boxed.text = "W";
  boxed.dimensions = Size(100, 80);
  boxed.hAlign = TextHAlign::Right;
  boxed.vAlign = TextVAlign::Bottom;
  TextBlock corner = renderer->renderText(boxed);
  ASSERT_NE(corner.id, 0u);
  EXPECT_EQ(corner.size, Size(100, 80));
  renderer->beginFrame(Color4B{0, 0, 0, 255});
  Vec2 at[4];
  corners(Rect(0, 0, 100, 80), at);
  renderer->drawText(corner.id, at, Color4B{255, 255, 0, 255});
  int lit = 0, litInCorner = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) {
      Rgb c = pixelAt(*renderer, x, y);
      if (c.r > 128) {
        ++lit;
        if (x >= 80 && y < 20) ++litInCorner;
        EXPECT_LT(c.b, 40) << "the tint keeps blue out of yellow text";
      }
    }
  EXPECT_GT(lit, 10);
  EXPECT_EQ(lit, litInCorner);
}

TEST_F(RendererFixture, MissingFilesAreRefusedWithoutACrash) {
  ASSERT_TRUE(renderer);
  ImageInfo image;
  EXPECT_FALSE(renderer->loadImage((dir.path() / "nothing.png").string(), image));
  writeWholeFile(dir.path() / "broken.png", "not a picture");
  EXPECT_FALSE(renderer->loadImage((dir.path() / "broken.png").string(), image));
  TextRequest request;
  request.fontFile = (dir.path() / "nofont.ttf").string();
  request.fontSize = 12;
  request.text = "abc";
  TextBlock block = renderer->renderText(request);
  EXPECT_FALSE(block.fontLoaded);
  EXPECT_EQ(block.id, 0u);
  EXPECT_GT(renderer->measureText(request).width, 0) << "an estimate keeps layouts together";
  Vec2 at[4];
  corners(Rect(0, 0, 10, 10), at);
  renderer->beginFrame(kClear);
  renderer->drawImage(12345, Rect(0, 0, 1, 1), at, Color4B{});  // an unknown id draws nothing
  renderer->drawText(0, at, Color4B{});
  EXPECT_EQ(pixelAt(*renderer, 5, 5), Rgb(kClear));
}

TEST_F(RendererFixture, ScreenshotsHaveTheScreenSizeAndAreTheSameEveryTime) {
  ASSERT_TRUE(renderer);
  auto drawScene = [&](SdlRenderer& r) {
    r.beginFrame(kClear);
    r.fillRect(Rect(10, 10, 30, 20), Color4B{200, 100, 50, 200});
    TextRequest line;
    line.fontFile = kFont;
    line.fontSize = 12;
    line.text = "Same";
    TextBlock block = r.renderText(line);
    Vec2 at[4];
    corners(Rect(50, 40, block.size.width, block.size.height), at);
    r.drawText(block.id, at, Color4B{255, 255, 255, 255});
  };
  drawScene(*renderer);
  std::string first = (dir.path() / "first.png").string(), second = (dir.path() / "second.png").string();
  ASSERT_TRUE(renderer->saveScreenshot(first));
  auto other = SdlRenderer::createOffscreen(Size(100, 80), &log);
  drawScene(*other);
  ASSERT_TRUE(other->saveScreenshot(second));
  EXPECT_EQ(readWholeFile(first), readWholeFile(second));

  SDL_Surface* shot = eng::loadPngFile(first, nullptr);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 100);
  EXPECT_EQ(shot->h, 80);
  SDL_FreeSurface(shot);
  std::string error;
  EXPECT_FALSE(renderer->saveScreenshot((dir.path() / "no" / "such" / "dir.png").string(), &error));
  EXPECT_FALSE(error.empty());
}

// The node tree through a director onto the SDL renderer: a scroll view clips its list.
TEST(SdlRendererSceneTest, AScrollViewClipsWhatLiesOutsideIt) {
  RecordingServices services;
  auto renderer = SdlRenderer::createOffscreen(Size(100, 100), &services.log);
  ASSERT_TRUE(renderer);
  {
    Director director(*renderer, services.set(), Size(100, 100), TARNWOLD_ASSET_DIR);
    Scene* scene = Scene::create();
    ScrollView* list = ScrollView::create();
    list->setContentSize(Size(50, 50));
    list->setPosition(25, 25);
    list->setInnerContainerSize(Size(50, 200));
    Sprite* tall = Sprite::create();
    tall->setTextureRect(Rect(0, 0, 50, 200));
    tall->setAnchorPoint(Vec2(0, 0));
    tall->setColor(Color3B{0, 255, 0});
    list->getInnerContainer()->addChild(tall);
    scene->addChild(list);
    director.runWithScene(scene);
    director.mainLoop(1.0 / 60);
    director.drawFrame();
    EXPECT_EQ(pixelAt(*renderer, 50, 50), Rgb(0, 255, 0));
    EXPECT_EQ(pixelAt(*renderer, 50, 80), Rgb(0, 0, 0)) << "above the view: clipped";
    EXPECT_EQ(pixelAt(*renderer, 50, 20), Rgb(0, 0, 0)) << "below the view: clipped";
  }
}

// Every picture goes to the texture as decoded, whatever renderer draws it: the decoder leaves a
// filter byte after each row, which SDL's software renderer copies past but OpenGL, counting its
// rows in whole pixels, once read as the next row's start (every row shifted a byte further). The
// game's own pictures (written plainly, so read by the fast decoder), an opaque one (uploaded in the
// output's layout) and one with see-through pixels (uploaded as RGBA), drawn 1:1 and read back texel
// for texel on each renderer SDL offers here. Run in a child process that leaves without the leak
// check: Mesa keeps memory to the end.
namespace {

int uploadMismatches(const std::string& path) {
  PngPixels decoded;
  if (!readPngFile(path, decoded, nullptr) || SDL_VideoInit("offscreen") != 0) {
    std::fprintf(stderr, "cannot read %s or start offscreen video: %s\n", path.c_str(), SDL_GetError());
    return 100;
  }
  const int w = decoded.width, h = decoded.height;
  int mismatches = 0, renderersTried = 0;
  // The headless renderer (software, into a surface of blue, green, red and alpha bytes) first.
  for (const char* driver : {"headless", "software", "opengl", "opengles2"}) {
    const bool headless = std::string(driver) == "headless";
    RecordingLog log;
    std::unique_ptr<SdlRenderer> renderer;
    SDL_Renderer* sdl = nullptr;
    if (headless) {
      renderer = SdlRenderer::createOffscreen(Size(float(w), float(h)), &log);
      if (!renderer) continue;
      sdl = renderer->sdlRenderer();
    } else {
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
      SDL_Window* window = SDL_CreateWindow("upload", 0, 0, w, h, SDL_WINDOW_HIDDEN);
      sdl = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
      SDL_RendererInfo info{};
      if (!sdl || SDL_GetRendererInfo(sdl, &info) != 0 || std::string(info.name) != driver) continue;  // not here
      renderer = SdlRenderer::createForRenderer(sdl, Size(float(w), float(h)), &log);
    }
    ++renderersTried;
    ImageInfo image;
    if (!renderer->loadImage(path, image)) return 102;
    renderer->beginFrame(Color4B{0, 0, 0, 255});
    Vec2 at[4];
    corners(Rect(0, 0, float(w), float(h)), at);
    renderer->drawImage(image.id, Rect(0, 0, float(w), float(h)), at, Color4B{255, 255, 255, 255});
    renderer->endFrame();
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3);
    int here = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* want = decoded.row(y) + 4 * x;
        const uint8_t* got = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        if (want[3] == 255 && (got[0] != want[0] || got[1] != want[1] || got[2] != want[2])) ++here;
      }
    if (here) std::fprintf(stderr, "%s: %d of %dx%d texels not as decoded\n", driver, here, w, h);
    mismatches += here;
  }
  return renderersTried == 0 ? 101 : std::min(mismatches, 99);
}

}  // namespace

namespace {

// A 700x400 picture of many colours, written plainly (no colour chunks) as the asset generator
// writes, so the fast decoder reads it; see-through where `clear(x, y)` says.
template <class Clear>
bool writeLargePicture(const std::string& path, Clear clear) {
  const int w = 700, h = 400;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(y * 3), p[2] = uint8_t(x ^ y), p[3] = clear(x, y) ? 0 : 255;
    }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, &rgba[size_t(y) * w * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

TEST(SdlRendererUploadTest, PicturesReadBackAsDecodedOnEveryRenderer) {
  // Large pictures with see-through pixels too: on the software renderer a large one is decoded
  // into a texture made for an opaque picture, and such a one must move to a texture of its own
  // layout. The decoder turns an opaque picture's rows blue first as they come, so one that shows a
  // see-through pixel only in its last row has every row before it turned back.
  TempDirectory dir;
  const std::string seeThrough = (dir.path() / "large-see-through.png").string();
  const std::string lastRowSeeThrough = (dir.path() / "large-last-row-see-through.png").string();
  ASSERT_TRUE(writeLargePicture(seeThrough, [](int x, int y) { return (x + y) % 97 == 0; }));
  ASSERT_TRUE(writeLargePicture(lastRowSeeThrough, [](int x, int y) { return y == 399 && x == 650; }));
  for (const std::string& path : {std::string(TARNWOLD_ASSET_DIR) + "/Background.png",
                                  std::string(TARNWOLD_ASSET_DIR) + "/Button.png", seeThrough, lastRowSeeThrough})
    EXPECT_EXIT(std::_Exit(uploadMismatches(path)), ::testing::ExitedWithCode(0), "") << path;
}
