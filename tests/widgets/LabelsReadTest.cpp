#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "game/hub/HeroChangeScreen.h"
#include "game/hub/HeroChangeScreenSkill.h"
#include "game/hud/PauseTable.h"
#include "game/hub/ShopScene.h"
#include "game/hub/ShopTable.h"
#include "game/hub/ShopTableTab.h"
#include "game/hub/TileShop.h"
#include "game/menu/ButtonAttached.h"
#include "game/menu/MainMenuScene.h"
#include "game/run/GameScene.h"
#include "reliability/GameRig.h"

// Every caption on every screen, drawn by the desktop renderer, must show each pixel of its font's
// letters (none merged or dropped) and stay inside the plate, button or bar it is written on.
namespace {

const std::string kFontFile = std::string(TARNWOLD_ASSET_DIR) + "/fonts/pixel.ttf";

// A line of text as the desktop draws it (every pixel on or off), cut to its ink.
struct Ink {
  int width = 0, height = 0;
  std::vector<uint8_t> on;
  bool operator==(const Ink&) const = default;
};

class FontRaster {
 public:
  FontRaster() { started_ = TTF_Init() == 0; }
  ~FontRaster() {
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    if (started_) TTF_Quit();
  }

  // The whole line as drawn, its pen's origin at the top-left.
  Ink line(const std::string& text, int size) {
    Ink result;
    TTF_Font* font = open(size);
    if (!font || text.empty()) return result;
    SDL_Surface* surface = TTF_RenderUTF8_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return result;
    result.width = surface->w;
    result.height = surface->h;
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x)
        result.on.push_back(static_cast<const uint8_t*>(surface->pixels)[y * surface->pitch + x] != 0);
    SDL_FreeSurface(surface);
    return result;
  }

  Ink ink(const std::string& text, int size) {
    Ink result;
    TTF_Font* font = open(size);
    if (!font || text.empty()) return result;
    SDL_Surface* surface = TTF_RenderUTF8_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return result;
    int minX = surface->w, minY = surface->h, maxX = -1, maxY = -1;
    auto lit = [&](int x, int y) { return static_cast<const uint8_t*>(surface->pixels)[y * surface->pitch + x] != 0; };
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x)
        if (lit(x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    if (maxX >= 0) {
      result.width = maxX - minX + 1;
      result.height = maxY - minY + 1;
      for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) result.on.push_back(lit(x, y));
    }
    SDL_FreeSurface(surface);
    return result;
  }

  // The font's design grid, measured: the smallest size whose letters, scaled up two and three
  // times pixel by pixel, are exactly what the font draws at twice and three times that size.
  int grid() {
    const std::string sample = "Tarnwold Req. 100 Watch ad, Change";
    for (int size = 4; size <= 32; ++size) {
      Ink one = ink(sample, size);
      if (one.on.empty()) continue;
      if (scaled(one, 2) == ink(sample, 2 * size) && scaled(one, 3) == ink(sample, 3 * size)) return size;
    }
    return 0;
  }

  // Whether a line drawn `factor` times the grid (1, 1.5, 2 ...) shows the font's own pixels: each
  // of its pixels is the grid's pixel under its centre (either one, for a centre on the line between
  // two). So none of the font's pixels is lost and no two letters or strokes merge.
  static bool showsWhole(const Ink& grid, const Ink& drawn, float factor) {
    if (grid.on.empty() || drawn.width != int(std::lround(grid.width * factor)) ||
        drawn.height != int(std::lround(grid.height * factor)))
      return false;
    auto designed = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < grid.width && y < grid.height && grid.on[size_t(y * grid.width + x)];
    };
    auto either = [](float centre, int& low, int& high) {
      low = high = static_cast<int>(std::floor(centre));
      if (std::fabs(centre - std::round(centre)) < 1e-4f) low = static_cast<int>(std::round(centre)) - 1, high = low + 1;
    };
    for (int y = 0; y < drawn.height; ++y)
      for (int x = 0; x < drawn.width; ++x) {
        int x0, x1, y0, y1;
        either((x + 0.5f) / factor, x0, x1);
        either((y + 0.5f) / factor, y0, y1);
        const bool on = drawn.on[size_t(y * drawn.width + x)];
        if (on != designed(x0, y0) && on != designed(x1, y0) && on != designed(x0, y1) && on != designed(x1, y1)) return false;
      }
    return true;
  }

  static Ink scaled(const Ink& in, int factor) {
    Ink out;
    out.width = in.width * factor;
    out.height = in.height * factor;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) out.on.push_back(in.on[size_t((y / factor) * in.width + x / factor)]);
    return out;
  }

 private:
  TTF_Font* open(int size) {
    auto found = fonts_.find(size);
    if (found != fonts_.end()) return found->second;
    TTF_Font* font = started_ ? TTF_OpenFont(kFontFile.c_str(), size) : nullptr;
    fonts_[size] = font;
    return font;
  }
  bool started_ = false;
  std::map<int, TTF_Font*> fonts_;
};

eng::Rect worldBox(const eng::Node* node) {
  eng::Size s = node->getContentSize();
  eng::Transform t = node->getNodeToWorldTransform();
  eng::Vec2 c[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}), t.apply({s.width, s.height})};
  float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  return eng::Rect(minX, minY, maxX - minX, maxY - minY);
}

bool contains(const eng::Rect& box, eng::Vec2 point) {
  return point.x >= box.minX() && point.x <= box.maxX() && point.y >= box.minY() && point.y <= box.maxY();
}

// The visible labels of the running scene, each with what it is written on: the smallest picture
// under its middle, looked for first among its parent and the pictures beside it, then a level up
// and so on; else the screen. A number flying off what it came from (a blow, a heal) has the
// screen. Labels scrolled out of a list's window are not on the screen.
struct Caption {
  const eng::Label* label;
  eng::Rect field;
  std::string fieldName;
};

Caption fieldOf(const eng::Label* label, const std::vector<const eng::Node*>& path, eng::Size screen) {
  const eng::Rect drawn = label->getDrawnRect();
  const eng::Vec2 middle(drawn.origin.x + drawn.size.width / 2, drawn.origin.y + drawn.size.height / 2);
  Caption caption{label, eng::Rect(0, 0, screen.width, screen.height), "the screen"};
  if (label->getNumberOfRunningActions() > 0) return caption;
  const float backdrop = screen.width * screen.height * 0.5f;  // a picture this large is no field
  auto isField = [&](const eng::Node* node) {
    const auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    if (!sprite || node == label || !sprite->isVisible() || sprite->getOpacity() == 0) return false;
    eng::Rect box = worldBox(sprite);
    return box.size.width * box.size.height < backdrop && contains(box, middle);
  };
  for (auto level = path.rbegin(); level != path.rend(); ++level) {
    const eng::Node* found = nullptr;
    float smallest = backdrop;
    auto consider = [&](const eng::Node* node) {
      if (!isField(node)) return;
      eng::Rect box = worldBox(node);
      if (box.size.width * box.size.height < smallest) smallest = box.size.width * box.size.height, found = node;
    };
    consider(*level);
    for (const eng::Node* sibling : (*level)->getChildren()) consider(sibling);
    if (found) {
      caption.field = worldBox(found);
      caption.fieldName = "the picture at " + std::to_string(int(caption.field.origin.x)) + "," +
                          std::to_string(int(caption.field.origin.y)) + " " +
                          std::to_string(int(caption.field.size.width)) + "x" +
                          std::to_string(int(caption.field.size.height));
      break;
    }
  }
  return caption;
}

void gather(const eng::Node* node, std::vector<const eng::Node*>& path, std::vector<Caption>& out, eng::Size screen) {
  if (!node->isVisible()) return;
  if (const auto* label = dynamic_cast<const eng::Label*>(node)) {
    if (label->getOpacity() == 0 || label->getString().find_first_not_of(" \n") == std::string::npos) return;
    const eng::Rect drawn = label->getDrawnRect();
    const eng::Vec2 middle(drawn.origin.x + drawn.size.width / 2, drawn.origin.y + drawn.size.height / 2);
    for (const eng::Node* level : path)
      if (dynamic_cast<const eng::ScrollView*>(level) && !contains(worldBox(level), middle)) return;
    out.push_back(fieldOf(label, path, screen));
  }
  path.push_back(node);
  for (const eng::Node* child : node->getChildren()) gather(child, path, out, screen);
  path.pop_back();
}

// A screen size of the table, read as 540x960 in the test's name and its value.
struct ScreenCase {
  eng::Size size;
  operator eng::Size() const { return size; }
};
std::string screenName(const ScreenCase& c) { return std::to_string(int(c.size.width)) + "x" + std::to_string(int(c.size.height)); }
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << screenName(c); }

class LabelsRead : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    reliability::RigOptions options;
    options.realDrawing = true;
    options.screen = GetParam();
    rig = std::make_unique<reliability::GameRig>(options);
    grid = raster.grid();
    ASSERT_GT(grid, 0) << "the font has no pixel grid its letters scale up on";
  }

  // Draws the screen as it is and checks each caption on it. Where things shrink away (islands
  // sinking behind the hero in a run), their numbers may vanish with them.
  void look(const std::string& where, bool mayVanish = false) {
    rig->draw();
    std::vector<Caption> captions;
    std::vector<const eng::Node*> path;
    gather(rig->director().getRunningScene(), path, captions, GetParam());
    EXPECT_FALSE(captions.empty()) << where;
    for (const Caption& caption : captions) {
      const eng::Label* label = caption.label;
      const float size = label->getDrawnFontSize();
      const std::string what = "\"" + label->getString() + "\" (" + where + ", " + std::to_string(size) + " px)";
      if (size <= 0) {
        if (!mayVanish) ADD_FAILURE() << what << " is too small to be drawn";
        continue;
      }
      ++checked;
      const float factor = size / float(grid);
      if (factor < 1 || std::fabs(2 * factor - std::round(2 * factor)) > 0.01f) {
        ADD_FAILURE() << what << " is drawn at no step of half the font's " << grid << "-pixel grid";
        continue;
      }
      std::string line = label->getString();
      std::replace(line.begin(), line.end(), '\n', ' ');
      if (!FontRaster::showsWhole(raster.line(line, grid), raster.line(line, int(std::lround(size))), factor))
        ADD_FAILURE() << what << ": its letters are not the font's own pixels scaled " << factor << " times";
      const eng::Size box = label->getDimensions();
      if (box.width > 0 && box.height > 0) {
        // A box shows its text only as far as it reaches: every wrapped line must fit it.
        eng::TextRequest request;
        request.fontFile = kFontFile;
        request.fontSize = size;
        request.text = label->getString();
        const eng::Rect drawnBox = label->getDrawnRect();
        request.dimensions = eng::Size(drawnBox.size.width, 0);
        const eng::Size needed = rig->director().getRenderer().measureText(request);
        if (needed.width > drawnBox.size.width + 0.5f || needed.height > drawnBox.size.height + 0.5f)
          ADD_FAILURE() << what << " needs " << needed.width << "x" << needed.height << " in a box of "
                        << drawnBox.size.width << "x" << drawnBox.size.height;
      }
      const eng::Rect drawn = label->getDrawnRect();
      const eng::Rect& field = caption.field;
      constexpr float kSlack = 0.5f;  // rounding of the raster to whole pixels
      if (drawn.minX() < field.minX() - kSlack || drawn.maxX() > field.maxX() + kSlack ||
          drawn.minY() < field.minY() - kSlack || drawn.maxY() > field.maxY() + kSlack)
        ADD_FAILURE() << what << " at " << drawn.origin.x << "," << drawn.origin.y << " " << drawn.size.width << "x"
                      << drawn.size.height << " leaves " << caption.fieldName;
    }
  }

  FontRaster raster;
  int grid = 0;
  int checked = 0;
  std::unique_ptr<reliability::GameRig> rig;
};

TEST_P(LabelsRead, EveryCaptionIsDrawnWholeInsideItsField) {
  reliability::GameRig& g = *rig;
  ASSERT_TRUE(g.launch()) << g.failure;
  g.advance(0.5);
  look("main menu");
  g.tapNode(g.menu()->settingsButton);
  g.advance(1.0);
  look("settings from the menu");
  g.director().keyPressed(eng::KeyCode::Escape);
  g.advance(1.0);
  g.tapNode(g.menu()->infoButton);
  g.advance(1.0);
  look("about panel");
  g.director().keyPressed(eng::KeyCode::Escape);
  g.advance(1.0);
  ASSERT_TRUE(g.menuToHub()) << g.failure;
  g.advance(1.0);
  look("hub");

  game::ShopScene* hub = g.hub();
  g.tapNode(hub->shopTile);
  g.advance(1.0);
  ASSERT_NE(hub->shopPanel, nullptr);
  int tab = 0;
  for (game::ShopTableTab* button : hub->shopPanel->tabButtons) {
    g.tapNode(button);
    g.advance(0.3);
    look("shop tab " + std::to_string(++tab));
  }
  g.director().keyPressed(eng::KeyCode::Escape);
  g.advance(1.0);
  const std::pair<game::TileShop*, const char*> tiles[] = {
      {hub->achievementsTile, "achievements"}, {hub->curseTile, "curses and gifts"}};
  for (auto [tile, name] : tiles) {
    g.tapNode(tile);
    g.advance(1.0);
    look(name);
    g.director().keyPressed(eng::KeyCode::Escape);
    g.advance(1.0);
  }
  g.tapNode(hub->heroesTile);
  g.advance(1.0);
  look("hero selection");
  ASSERT_NE(hub->heroPanel, nullptr);
  g.tapNode(hub->heroPanel->skillIcons[0]);
  g.advance(1.0);
  look("a skill's details");
  g.director().keyPressed(eng::KeyCode::Escape);
  g.advance(1.0);
  g.director().keyPressed(eng::KeyCode::Escape);
  g.advance(1.0);

  ASSERT_TRUE(g.hubToRun()) << g.failure;
  // A fight or two: the monsters' bars, the floating numbers, the skill buttons' costs.
  for (int second = 0; second < 12; ++second) {
    g.advance(1.0);
    look("a run, second " + std::to_string(second), true);
  }
  g.director().keyPressed(eng::KeyCode::P);
  g.advance(1.0);
  look("pause panel");
  ASSERT_NE(g.run()->pauseTable, nullptr);
  g.tapNode(g.run()->pauseTable->settingsButton);
  g.advance(1.0);
  look("settings over the pause");
  g.director().keyPressed(eng::KeyCode::Escape);
  g.advance(1.0);
  g.director().keyPressed(eng::KeyCode::Escape);
  g.advance(1.0);
  ASSERT_TRUE(g.playRunToGameOver(30)) << g.failure;
  g.advance(1.0);
  look("game over");
  EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Screens, LabelsRead,
                         ::testing::Values(ScreenCase{eng::Size(540, 960)}, ScreenCase{eng::Size(1080, 1920)},
                                           ScreenCase{eng::Size(720, 1600)}, ScreenCase{eng::Size(786, 1704)}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return screenName(info.param); });

}  // namespace
