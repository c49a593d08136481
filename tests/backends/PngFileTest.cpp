#include "engine/backends/sdl/PngFile.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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


// Writes a 7x5 picture with every row under one PNG filter, so that each way of undoing a filter is
// exercised (the asset generator's own files use only some of them).
std::vector<unsigned char> writeFiltered(const std::string& path, int filter, bool alpha) {
  const int width = 7, height = 5, channels = alpha ? 4 : 3;
  std::vector<unsigned char> pixels(size_t(width * height * channels));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>((i * 37 + i * i * 11) % 251);
  FILE* out = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return {};
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  static const int kFilters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilters[filter]);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, &pixels[size_t(y * width * channels)]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  return pixels;
}

// Writes RGBA pixels plainly (no colour chunks), as the asset generator writes them.
bool writePlainRgba(const std::string& path, int width, int height, const std::vector<unsigned char>& pixels) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, &pixels[size_t(y * width * 4)]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0;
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

// Every picture the game ships, and the reference frames, read as libpng itself reads them: the
// quick path for plain pictures must give the same bytes.
TEST(PngFileTest, EveryShippedPictureReadsAsLibpngReadsIt) {
  std::vector<std::filesystem::path> files;
  for (const char* folder : {TARNWOLD_ASSET_DIR, TARNWOLD_SOURCE_DIR "/tests/backends/reference"})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".png") files.push_back(entry.path());
  ASSERT_GT(files.size(), 200u);
  for (const auto& file : files) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << file;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> expected(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, expected.data(), 0, nullptr)) << file;
    std::string error;
    SDL_Surface* read = loadPngFile(file.string(), &error);
    ASSERT_NE(read, nullptr) << file << ": " << error;
    ASSERT_EQ(read->w, int(image.width)) << file;
    ASSERT_EQ(read->h, int(image.height)) << file;
    bool same = true;
    for (int y = 0; y < read->h && same; ++y)
      same = std::memcmp(static_cast<const unsigned char*>(read->pixels) + y * read->pitch,
                         expected.data() + size_t(y) * image.width * 4, image.width * 4) == 0;
    EXPECT_TRUE(same) << file << " differs from libpng's reading";
    SDL_FreeSurface(read);
  }
}

TEST(PngFileTest, EachRowFilterIsUndoneForRgbAndRgba) {
  TempDirectory dir;
  for (bool alpha : {false, true})
    for (int filter = 0; filter < 5; ++filter) {
      SCOPED_TRACE(std::string(alpha ? "RGBA" : "RGB") + ", filter " + std::to_string(filter));
      const std::string path = (dir.path() / "filtered.png").string();
      const std::vector<unsigned char> pixels = writeFiltered(path, filter, alpha);
      ASSERT_FALSE(pixels.empty());
      std::string error;
      SDL_Surface* read = loadPngFile(path, &error);
      ASSERT_NE(read, nullptr) << error;
      const int channels = alpha ? 4 : 3;
      for (int y = 0; y < read->h; ++y)
        for (int x = 0; x < read->w; ++x) {
          const auto* got = static_cast<const unsigned char*>(read->pixels) + y * read->pitch + x * 4;
          const unsigned char* want = &pixels[size_t((y * read->w + x) * channels)];
          ASSERT_EQ((std::array<int, 4>{got[0], got[1], got[2], got[3]}),
                    (std::array<int, 4>{want[0], want[1], want[2], alpha ? want[3] : 255}))
              << "pixel " << x << "," << y;
        }
      SDL_FreeSurface(read);
      if (!alpha) continue;
      // Into memory of the caller's: the rows undone forwards into packed rows over their own input.
      std::vector<unsigned char> memory;
      PngPixels packed;
      ASSERT_TRUE(readPngFile(path, packed, &error, [&](int, int, size_t bytes) {
        memory.assign(bytes, 0);
        return memory.data();
      })) << error;
      ASSERT_EQ(packed.rgba, memory.data());
      ASSERT_EQ(packed.pitch(), packed.width * 4);
      EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), packed.rgba));
    }
}

// Decoded into the caller's memory, every row is seen as it comes: an opaque picture is said to be so
// and, when asked, comes out blue first; one see-through pixel, even in the last row, leaves the
// whole picture RGBA as it was. 9 pixels wide: four at a time and one alone in each row.
TEST(PngFileTest, RowsDecodedIntoCallersMemoryAreSeenForOpacityAndTurnedBlueFirst) {
  TempDirectory dir;
  struct Case {
    const char* name;
    int clearX, clearY;  // the one see-through pixel, or -1
    bool blueFirstAsked;
    bool opaque, blueFirst;
  };
  const Case cases[] = {
      {"opaque, blue first asked", -1, -1, true, true, true},
      {"opaque, RGBA asked", -1, -1, false, true, false},
      {"see-through in the first row", 3, 0, true, false, false},
      {"see-through in the last pixel", 8, 5, true, false, false},
      {"see-through among four at a time", 2, 4, true, false, false},
  };
  const int width = 9, height = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> pixels(size_t(width * height * 4));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 4 == 3 ? 255 : static_cast<unsigned char>(i * 29 % 253);
    if (c.clearX >= 0) pixels[size_t((c.clearY * width + c.clearX) * 4 + 3)] = 0;
    const std::string path = (dir.path() / "opacity.png").string();
    ASSERT_TRUE(writePlainRgba(path, width, height, pixels));
    std::vector<unsigned char> memory;
    PngPixels read;
    std::string error;
    ASSERT_TRUE(readPngFile(
        path, read, &error,
        [&](int, int, size_t bytes) {
          memory.assign(bytes, 0);
          return memory.data();
        },
        c.blueFirstAsked))
        << error;
    ASSERT_EQ(read.rgba, memory.data());
    EXPECT_EQ(read.everyPixelOpaque, c.opaque);
    EXPECT_EQ(read.blueFirst, c.blueFirst);
    std::vector<unsigned char> want = pixels;
    if (c.blueFirst)
      for (size_t i = 0; i < want.size(); i += 4) std::swap(want[i], want[i + 2]);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), read.rgba));
  }
}
