#include <SDL.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/sdl/FontShaping.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/RecordingLog.h"

using namespace eng;

namespace {

const std::string kFont = std::string(TARNWOLD_ASSET_DIR) + "/fonts/pixel.ttf";

// SDL_ttf as Debian ships it, with HarfBuzz shaping its text, opened on its own (its symbols stay out
// of the program's, so it runs its own FreeType and HarfBuzz): what the game's linked-in SDL_ttf,
// laying text out through FontShaping, must draw exactly.
struct ShippedTtf {
  void* library = nullptr;
  int (*init)() = nullptr;
  void (*quit)() = nullptr;
  TTF_Font* (*openFont)(const char*, int) = nullptr;
  void (*closeFont)(TTF_Font*) = nullptr;
  int (*size)(TTF_Font*, const char*, int*, int*) = nullptr;
  SDL_Surface* (*solid)(TTF_Font*, const char*, SDL_Color) = nullptr;
  SDL_Surface* (*blended)(TTF_Font*, const char*, SDL_Color) = nullptr;

  template <typename F>
  bool find(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
  }

  static std::unique_ptr<ShippedTtf> open() {
    auto ttf = std::make_unique<ShippedTtf>();
    ttf->library = dlopen("libSDL2_ttf-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!ttf->library || !ttf->find(ttf->init, "TTF_Init") || !ttf->find(ttf->quit, "TTF_Quit") ||
        !ttf->find(ttf->openFont, "TTF_OpenFont") || !ttf->find(ttf->closeFont, "TTF_CloseFont") ||
        !ttf->find(ttf->size, "TTF_SizeUTF8") || !ttf->find(ttf->solid, "TTF_RenderUTF8_Solid") ||
        !ttf->find(ttf->blended, "TTF_RenderUTF8_Blended") || ttf->init() != 0)
      return nullptr;
    return ttf;
  }
  ~ShippedTtf() {
    if (quit) quit();
    if (library) dlclose(library);
  }
};

// One font at one size in both: the game's SDL_ttf and the shipped one.
struct FontPair {
  ShippedTtf& shipped;
  TTF_Font* ours = nullptr;
  TTF_Font* theirs = nullptr;
  FontPair(ShippedTtf& s, int size) : shipped(s) {
    ours = TTF_OpenFont(kFont.c_str(), size);
    theirs = shipped.openFont(kFont.c_str(), size);
  }
  ~FontPair() {
    if (ours) TTF_CloseFont(ours);
    if (theirs) shipped.closeFont(theirs);
  }
};

using Render = SDL_Surface* (*)(TTF_Font*, const char*, SDL_Color);

// Empty when both draw the text the same: sizes, palettes and every pixel.
std::string difference(SDL_Surface* ours, SDL_Surface* theirs) {
  if (!ours || !theirs) return ours == theirs ? "" : std::string("only one drew it: ") + SDL_GetError();
  if (ours->w != theirs->w || ours->h != theirs->h || ours->format->format != theirs->format->format)
    return "drawn " + std::to_string(ours->w) + "x" + std::to_string(ours->h) + " against " +
           std::to_string(theirs->w) + "x" + std::to_string(theirs->h);
  const SDL_Palette* a = ours->format->palette;
  const SDL_Palette* b = theirs->format->palette;
  if ((a == nullptr) != (b == nullptr) ||
      (a && (a->ncolors != b->ncolors || std::memcmp(a->colors, b->colors, sizeof(SDL_Color) * size_t(a->ncolors)) != 0)))
    return "different palettes";
  const size_t rowBytes = size_t(ours->w) * ours->format->BytesPerPixel;
  for (int y = 0; y < ours->h; ++y)
    if (std::memcmp(static_cast<uint8_t*>(ours->pixels) + y * ours->pitch,
                    static_cast<uint8_t*>(theirs->pixels) + y * theirs->pitch, rowBytes) != 0)
      return "pixels differ in row " + std::to_string(y);
  return "";
}

// Measured and drawn alike, solid (as the game draws) and blended.
void expectSameText(FontPair& fonts, const std::string& text, int size) {
  int ourWidth = -1, ourHeight = -1, theirWidth = -1, theirHeight = -1;
  const int ourResult = TTF_SizeUTF8(fonts.ours, text.c_str(), &ourWidth, &ourHeight);
  const int theirResult = fonts.shipped.size(fonts.theirs, text.c_str(), &theirWidth, &theirHeight);
  EXPECT_EQ(ourResult, theirResult) << "\"" << text << "\" at " << size;
  EXPECT_EQ(ourWidth, theirWidth) << "\"" << text << "\" at " << size;
  EXPECT_EQ(ourHeight, theirHeight) << "\"" << text << "\" at " << size;
  const SDL_Color white{255, 255, 255, 255};
  const std::pair<Render, Render> renders[] = {{TTF_RenderUTF8_Solid, fonts.shipped.solid},
                                                {TTF_RenderUTF8_Blended, fonts.shipped.blended}};
  for (const auto& [ourRender, theirRender] : renders) {
    SDL_Surface* ours = ourRender(fonts.ours, text.c_str(), white);
    SDL_Surface* theirs = theirRender(fonts.theirs, text.c_str(), white);
    EXPECT_EQ(difference(ours, theirs), "") << "\"" << text << "\" at " << size;
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
  }
}

// Every character the font maps, as UTF-8, in lines of a few dozen.
std::vector<std::string> everyCharacterOfTheFont() {
  std::vector<uint32_t> characters;
  TTF_Font* font = TTF_OpenFont(kFont.c_str(), 8);
  if (!font) return {};
  for (uint32_t c = 1; c < 0x10000; ++c)
    if (TTF_GlyphIsProvided32(font, c)) characters.push_back(c);
  TTF_CloseFont(font);
  std::vector<std::string> lines(1);
  for (uint32_t c : characters) {
    if (lines.back().size() >= 3 * 40) lines.emplace_back();
    std::string& line = lines.back();
    if (c < 0x80) {
      line += char(c);
    } else if (c < 0x800) {
      line += char(0xC0 | (c >> 6));
      line += char(0x80 | (c & 0x3F));
    } else {
      line += char(0xE0 | (c >> 12));
      line += char(0x80 | ((c >> 6) & 0x3F));
      line += char(0x80 | (c & 0x3F));
    }
  }
  return lines;
}

class FontShapingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    shipped = ShippedTtf::open();
    ASSERT_NE(shipped, nullptr) << "the shipped SDL_ttf: " << dlerror();
    // It really is another SDL_ttf, with HarfBuzz of its own.
    ASSERT_NE(reinterpret_cast<void*>(shipped->init), reinterpret_cast<void*>(&TTF_Init));
    ASSERT_NE(dlopen("libharfbuzz.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
  void TearDown() override {
    shipped.reset();
    TTF_Quit();
  }
  std::unique_ptr<ShippedTtf> shipped;
};

}  // namespace

// Every glyph of the font, solid and blended, the font's own bitmap sizes and outline sizes between:
// a glyph or an advance that differed anywhere would show in its line's size or pixels.
TEST_F(FontShapingTest, DrawsEveryCharacterOfTheFontAsSdlTtfWithHarfBuzz) {
  const std::vector<std::string> lines = everyCharacterOfTheFont();
  ASSERT_GT(lines.size(), 100u);
  for (int size : {5, 8, 11, 13, 16, 21, 24, 30, 47, 64}) {
    FontPair fonts(*shipped, size);
    ASSERT_TRUE(fonts.ours && fonts.theirs);
    for (const std::string& line : lines) expectSameText(fonts, line, size);
  }
}

// The game's own captions at every size from 1 to 80 pixels and the large ones of tall screens; and
// text the font has no glyph for, spaces it lacks, invisible formatting characters and broken UTF-8.
TEST_F(FontShapingTest, DrawsCaptionsAndOddTextAsSdlTtfWithHarfBuzz) {
  const std::string captions[] = {
      "Play", "Pause", "Game over", "New best!", "Best: 1234", "Lvl. 3/10", "Req. 150",
      "Reduce all monsters and bosses damage by 25 % but increase attack speed by 25 %",
      "Curse of Vitality", "0123456789 +-%/:.,!?()'", "WWW iii MMM lll", "  two  spaces  ",
  };
  std::vector<int> sizes;
  for (int size = 1; size <= 80; ++size) sizes.push_back(size);
  for (int size : {96, 120, 160, 213, 256, 320}) sizes.push_back(size);
  for (int size : sizes) {
    FontPair fonts(*shipped, size);
    ASSERT_TRUE(fonts.ours && fonts.theirs) << size;
    for (const std::string& caption : captions) expectSameText(fonts, caption, size);
  }
  const std::string odd[] = {
      "Caf\xC3\xA9 \xE2\x82\xAC 5",                  // letters the font lacks: its missing glyph
      "a\tb", "\xF0\x9F\x98\x80 smile",              // a control character, a character past the first plane
      "co\xC2\xAD" "op", "a\xE2\x80\x8D" "b\xE2\x80\x8B" "c\xEF\xBB\xBF" "d\xEF\xB8\x8F",  // invisible ones
      "a\xC2\xA0" "b\xE2\x80\x82" "c\xE2\x80\x83" "d\xE2\x80\x89" "e\xE2\x80\x8A" "f",     // spaces it lacks
      "1\xE2\x80\x87" "2\xE2\x80\x88" "3\xE2\x80\xAF" "4\xE2\x81\x9F" "5\xE3\x80\x80" "6",
      "non\xE2\x80\x91" "breaking",                                                     // a non-breaking hyphen
      "\xFF" "a\xC3", "\xE0\x83\xB0" "b", "\xED\xA0\x80" "c", "\xF4\x90\x80\x80" "d", "\xC0\xAF" "e\xE2\x82",
      "\xEF\xBF\xBD",
  };
  for (int size : {8, 13, 16, 27, 64}) {
    FontPair fonts(*shipped, size);
    for (const std::string& text : odd) expectSameText(fonts, text, size);
  }
}

TEST(FontShapingLayoutTablesTest, FindsLayoutTablesInAFontsDirectory) {
  std::ifstream in(kFont, std::ios::binary);
  const std::vector<unsigned char> game(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(game.size(), 12u);
  EXPECT_FALSE(FontShaping::hasLayoutTables(game.data(), game.size()));
  // A directory of two tables, the second one given, alone and in a collection; cut short.
  auto directory = [](const char* second) {
    std::vector<unsigned char> font = {0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
    for (const char* tag : {"cmap", second}) {
      font.insert(font.end(), tag, tag + 4);
      font.insert(font.end(), 12, 0);
    }
    return font;
  };
  for (const char* tag : {"GSUB", "GPOS", "kern", "morx"}) EXPECT_TRUE(FontShaping::hasLayoutTables(directory(tag).data(), 44)) << tag;
  EXPECT_FALSE(FontShaping::hasLayoutTables(directory("glyf").data(), 44));
  EXPECT_FALSE(FontShaping::hasLayoutTables(directory("GSUB").data(), 40));
  std::vector<unsigned char> collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  const std::vector<unsigned char> kerned = directory("kern");
  collection.insert(collection.end(), kerned.begin(), kerned.end());
  EXPECT_TRUE(FontShaping::hasLayoutTables(collection.data(), collection.size()));

  // A font that has one: the renderer says so once, and still measures and draws its text.
  std::vector<unsigned char> relabelled = game;
  const size_t tables = size_t(relabelled[4] << 8 | relabelled[5]);
  for (size_t i = 0; i < tables; ++i)
    if (std::memcmp(&relabelled[12 + i * 16], "FFTM", 4) == 0) std::memcpy(&relabelled[12 + i * 16], "GSUB", 4);
  ASSERT_TRUE(FontShaping::hasLayoutTables(relabelled.data(), relabelled.size()));
  const std::string path = ::testing::TempDir() + "font-shaping-substituted.ttf";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(relabelled.data()), std::streamsize(relabelled.size()));
  RecordingLog log;
  std::unique_ptr<SdlRenderer> sdl = SdlRenderer::createOffscreen(Size(64, 64), &log);
  ASSERT_NE(sdl, nullptr);
  TextRequest request;
  request.fontSize = 16;
  request.text = "Play";
  for (const std::string& file : {kFont, path, path}) {
    request.fontFile = file;
    EXPECT_GT(sdl->measureText(request).width, 0) << file;
    request.fontSize += 1;  // another size of the same file
    EXPECT_TRUE(sdl->renderText(request).fontLoaded) << file;
  }
  EXPECT_EQ(log.count("ligature or kerning tables"), 1u);
  EXPECT_EQ(log.count(path), 1u);
  std::remove(path.c_str());
}
