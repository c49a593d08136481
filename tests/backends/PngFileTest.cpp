#include "engine/backends/sdl/PngFile.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/services/TempDirectory.h"

using namespace eng;

namespace {

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 3x2 picture in `format` with a different colour (and alpha, where there is one) at each pixel.
SDL_Surface* sixColours(Uint32 format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, format);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      Uint32 pixel = SDL_MapRGBA(s->format, Uint8(40 * x + 1), Uint8(100 * y + 2), Uint8(7 * x * y), Uint8(255 - 60 * x));
      SDL_Rect at{x, y, 1, 1};
      SDL_FillRect(s, &at, pixel);
    }
  return s;
}

}  // namespace

// What is written reads back as the same colours, alpha included where the picture has it, as 8-bit
// RGBA whatever the surface's own layout was.
TEST(PngFileTest, APictureWrittenReadsBackAsTheSameColours) {
  TempDirectory dir;
  for (Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGB888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    SDL_Surface* original = sixColours(format);
    const std::string path = (dir.path() / "six.png").string();
    std::string error;
    ASSERT_TRUE(savePngFile(original, path, &error)) << error;
    SDL_Surface* read = loadPngFile(path, &error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(read->format->format, Uint32(SDL_PIXELFORMAT_RGBA32));
    ASSERT_EQ(read->w, 3);
    ASSERT_EQ(read->h, 2);
    const bool alpha = SDL_ISPIXELFORMAT_ALPHA(format);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        Uint8 r, g, b, a, r2, g2, b2, a2;
        Uint32 before = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(original->pixels) + y * original->pitch + x * 4);
        Uint32 after = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(read->pixels) + y * read->pitch + x * 4);
        SDL_GetRGBA(before, original->format, &r, &g, &b, &a);
        SDL_GetRGBA(after, read->format, &r2, &g2, &b2, &a2);
        EXPECT_EQ((std::array<int, 4>{r2, g2, b2, a2}), (std::array<int, 4>{r, g, b, alpha ? a : 255}))
            << "pixel " << x << "," << y;
      }
    SDL_FreeSurface(read);
    SDL_FreeSurface(original);
  }
}

// A file that is not a whole PNG gives no picture and a reason, never a half-read one.
TEST(PngFileTest, AFileThatIsNotAWholePngGivesNoPictureAndAReason) {
  TempDirectory dir;
  SDL_Surface* original = sixColours(SDL_PIXELFORMAT_RGBA32);
  const std::string good = (dir.path() / "good.png").string();
  ASSERT_TRUE(savePngFile(original, good, nullptr));
  SDL_FreeSurface(original);
  const std::string whole = readBytes(good);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "not a picture at all\n"},
      {"cut in its pixels", whole.substr(0, whole.size() - 20)},
      {"only the signature", whole.substr(0, 8)},
  };
  for (const Case& c : cases) {
    const std::string path = (dir.path() / "bad.png").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    std::string error;
    SDL_Surface* read = loadPngFile(path, &error);
    EXPECT_EQ(read, nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    if (read) SDL_FreeSurface(read);
  }
  std::string error;
  EXPECT_EQ(loadPngFile((dir.path() / "missing.png").string(), &error), nullptr);
  EXPECT_FALSE(error.empty());
}
