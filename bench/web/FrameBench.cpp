// Every screen's busiest frame in the browser, drawn by the engine on the web renderer at a phone's
// canvas size: the busiest run frame and each panel open (the same moments as the native
// benchmark's, bench/ScreenFrames, and the settings over the main menu). Two engines draw on two
// canvases: one as the game draws (images and texts on atlas pages), one with every picture in a
// texture of its own (the renderer before its atlas). The measuring page (tests/web/measure.mjs)
// times them against bench/web/plain.js, a minimal WebGL page of its own, which builds the same
// picture from framebench_frame_json(): what the frame shows where (image names and the part of
// each image, texts with their font, size, box, alignment and colours, flat colours, clips), never
// the engine's vertices or its text rasters.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/ScreenFrames.h"
#include "engine/Scene.h"
#include "engine/backends/web/WebRenderer.h"
#include "engine/services/StreamLog.h"
#include "game/menu/ButtonAttached.h"
#include "game/menu/MainMenuScene.h"
#include "game/shell/StoreKeys.h"

namespace {

constexpr int kCanvasWidth = 786, kCanvasHeight = 1704;  // a phone's canvas: 393x852 CSS pixels at 2x

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;  // UTF-8 passes as it is
    }
  }
  return out + "\"";
}

std::string number(float x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", double(x));
  return buffer;
}

std::string color(eng::Color4B c) {
  return "[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) +
         "]";
}

std::string points(const eng::Vec2* p, int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + number(p[i].x) + "," + number(p[i].y);
  return s + "]";
}

std::string rect(const eng::Rect& r) {
  return "[" + number(r.origin.x) + "," + number(r.origin.y) + "," + number(r.size.width) + "," +
         number(r.size.height) + "]";
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Passes everything to the web renderer; while describing, also writes down what each draw shows,
// in the scene's own terms: an image by its name, a text by what was asked of the font.
class DescribingRenderer : public eng::Renderer {
 public:
  explicit DescribingRenderer(eng::WebRenderer& inner) : inner_(inner) {}

  bool describing = false;
  std::string ops;  // JSON objects, comma separated
  int quads = 0;

  bool loadImage(const std::string& path, eng::ImageInfo& out) override {
    bool ok = inner_.loadImage(path, out);
    if (ok) imageNames_[out.id] = baseName(path);
    return ok;
  }
  void releaseImage(uint32_t id) override {
    imageNames_.erase(id);
    inner_.releaseImage(id);
  }
  eng::Rect opaqueArea(uint32_t id) const override { return inner_.opaqueArea(id); }
  float outputScale() const override { return inner_.outputScale(); }
  eng::Size measureText(const eng::TextRequest& request) override { return inner_.measureText(request); }
  eng::TextBlock renderText(const eng::TextRequest& request) override {
    eng::TextBlock block = inner_.renderText(request);
    if (block.id) texts_[block.id] = request;
    return block;
  }
  void releaseText(uint32_t id) override {
    texts_.erase(id);
    inner_.releaseText(id);
  }
  void beginFrame(eng::Color4B clear) override {
    if (describing) add("{\"op\":\"clear\",\"color\":" + color(clear) + "}");
    inner_.beginFrame(clear);
  }
  void drawImage(uint32_t id, const eng::Rect& src, const eng::Vec2 corners[4], eng::Color4B tint) override {
    if (describing) {
      add("{\"op\":\"image\",\"image\":" + jsonString(imageNames_[id]) + ",\"src\":" + rect(src) +
          ",\"corners\":" + points(corners, 4) + ",\"tint\":" + color(tint) + "}");
      ++quads;
    }
    inner_.drawImage(id, src, corners, tint);
  }
  void drawText(uint32_t id, const eng::Vec2 corners[4], eng::Color4B tint) override {
    if (describing) {
      const eng::TextRequest& r = texts_[id];
      add("{\"op\":\"text\",\"text\":" + jsonString(r.text) + ",\"font\":" + jsonString(baseName(r.fontFile)) +
          ",\"size\":" + number(r.fontSize) + ",\"box\":[" + number(r.dimensions.width) + "," +
          number(r.dimensions.height) + "],\"align\":[" + std::to_string(int(r.hAlign)) + "," +
          std::to_string(int(r.vAlign)) + "],\"outline\":" + number(r.outlineWidth) + ",\"ink\":" + color(r.inkColor) +
          ",\"outlineColor\":" + color(r.outlineColor) + ",\"corners\":" + points(corners, 4) +
          ",\"tint\":" + color(tint) + "}");
      ++quads;
    }
    inner_.drawText(id, corners, tint);
  }
  void drawTriangles(uint32_t id, const eng::Vertex* vertices, int count) override {
    if (describing) {
      // A bar's filled part (the image's left part) or a flat-coloured shape.
      std::string v = "[";
      for (int i = 0; i < count; ++i) {
        const eng::Vertex& x = vertices[i];
        v += (i ? "," : "") + number(x.position.x) + "," + number(x.position.y) + "," + number(x.texCoord.x) + "," +
             number(x.texCoord.y) + "," + color(x.color).substr(1, color(x.color).size() - 2);
      }
      add("{\"op\":\"triangles\",\"image\":" + (id ? jsonString(imageNames_[id]) : std::string("null")) +
          ",\"vertices\":" + v + "]}");
      quads += count / 6;
    }
    inner_.drawTriangles(id, vertices, count);
  }
  void fillRect(const eng::Rect& r, eng::Color4B c) override {
    if (describing) {
      add("{\"op\":\"fill\",\"rect\":" + rect(r) + ",\"color\":" + color(c) + "}");
      ++quads;
    }
    inner_.fillRect(r, c);
  }
  void fillQuad(const eng::Vec2 corners[4], eng::Color4B c) override {
    if (describing) {
      add("{\"op\":\"fillQuad\",\"corners\":" + points(corners, 4) + ",\"color\":" + color(c) + "}");
      ++quads;
    }
    inner_.fillQuad(corners, c);
  }
  void pushClip(const eng::Rect& r) override {
    if (describing) add("{\"op\":\"pushClip\",\"rect\":" + rect(r) + "}");
    inner_.pushClip(r);
  }
  void popClip() override {
    if (describing) add("{\"op\":\"popClip\"}");
    inner_.popClip();
  }
  void endFrame() override {
    inner_.endFrame();
    drawCallsThisFrame = inner_.drawCallsThisFrame;
  }

 private:
  void add(const std::string& op) {
    if (!ops.empty()) ops += ",\n";
    ops += op;
  }

  eng::WebRenderer& inner_;
  std::map<uint32_t, std::string> imageNames_;
  std::map<uint32_t, eng::TextRequest> texts_;
};

// The settings panel over the main menu (the other screens are the native benchmark's).
bool stageSettings(bench::BenchStage& stage) {
  eng::Director& director = stage.director();
  eng::Scene* root = game::MainMenuScene::createScene();
  if (!root) return false;
  director.runWithScene(root);
  stage.frames(2);
  auto* menu = dynamic_cast<game::MainMenuScene*>(root->getChildren().front());
  if (!menu || !menu->settingsButton) return false;
  eng::Size s = menu->settingsButton->getContentSize();
  eng::Vec2 p = menu->settingsButton->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
  director.touchBegan(0, p);
  director.touchEnded(0, p);
  stage.frames(60);
  return menu->settingsPanelOpen;
}

struct Screen {
  const char* name;
  bool (*stage)(bench::BenchStage&, int);
  int index;  // into bench::kBenchScreens
};

bool stageNative(bench::BenchStage& stage, int index) {
  return bench::stageScreen(stage, bench::kBenchScreens[index].screen);
}
bool stageSettingsScreen(bench::BenchStage& stage, int) { return stageSettings(stage); }

std::vector<Screen> screens() {
  std::vector<Screen> all;
  for (int i = 0; i < int(std::size(bench::kBenchScreens)); ++i)
    all.push_back({bench::kBenchScreens[i].name, stageNative, i});
  all.push_back({"settings", stageSettingsScreen, 0});
  return all;
}

// One engine on one canvas.
struct Engine {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  eng::StreamLog log{false};
  std::unique_ptr<eng::WebRenderer> web;
  std::unique_ptr<DescribingRenderer> describer;
  std::unique_ptr<bench::BenchStage> stage;

  bool open(const char* canvas, int atlasPageSize) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.antialias = false;
    attributes.majorVersion = 1;
    context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    const eng::Size canvasSize(kCanvasWidth, kCanvasHeight);
    web = eng::WebRenderer::create(canvasSize, kCanvasWidth, kCanvasHeight, &log, atlasPageSize);
    if (!web) return false;
    describer = std::make_unique<DescribingRenderer>(*web);
    return true;
  }
  bool stageScreen(const Screen& screen) {
    emscripten_webgl_make_context_current(context);
    stage.reset();  // its images go back to the renderer first
    eng::MemoryProgressStore::Values mage{{game::storeKey(game::StoreKey::SelectedHero), 2}};
    stage = std::make_unique<bench::BenchStage>(*describer, "/assets", mage, 1, eng::Size(kCanvasWidth, kCanvasHeight));
    if (!screen.stage(*stage, screen.index)) return false;
    stage->director().drawFrame();  // texts are rasterised on their first draw
    return true;
  }
  void draw() {
    emscripten_webgl_make_context_current(context);
    stage->director().drawFrame();
  }
};

struct Bench {
  Engine atlas;     // as the game draws
  Engine separate;  // every picture a texture of its own
  std::string json;
};

Bench* theBench = nullptr;

}  // namespace

extern "C" {

// Opens both engines on the page's canvases; 1 when they stand, 0 otherwise.
EMSCRIPTEN_KEEPALIVE int framebench_setup() {
  if (theBench) return 1;
  auto* b = new Bench();
  if (!b->atlas.open("#engine", eng::WebRenderer::kAtlasPageSize) || !b->separate.open("#separate", 0)) return 0;
  theBench = b;
  return 1;
}

EMSCRIPTEN_KEEPALIVE int framebench_screen_count() { return int(screens().size()); }

EMSCRIPTEN_KEEPALIVE const char* framebench_screen_name(int index) {
  static std::vector<Screen> all = screens();
  return index >= 0 && index < int(all.size()) ? all[size_t(index)].name : "";
}

// Brings both engines to a screen and describes its frame; 1 when both got there.
EMSCRIPTEN_KEEPALIVE int framebench_stage(int index) {
  std::vector<Screen> all = screens();
  if (!theBench || index < 0 || index >= int(all.size())) return 0;
  Bench& b = *theBench;
  if (!b.separate.stageScreen(all[size_t(index)]) || !b.atlas.stageScreen(all[size_t(index)])) return 0;
  b.separate.draw();
  DescribingRenderer& d = *b.atlas.describer;
  d.ops.clear();
  d.quads = 0;
  d.describing = true;
  b.atlas.draw();
  d.describing = false;
  b.json = "{\"screen\":[" + std::to_string(kCanvasWidth) + "," + std::to_string(kCanvasHeight) +
           "],\"name\":" + jsonString(all[size_t(index)].name) + ",\"quads\":" + std::to_string(d.quads) +
           ",\"drawCalls\":" + std::to_string(d.drawCallsThisFrame) +
           ",\"drawCallsWithoutAtlas\":" + std::to_string(b.separate.describer->drawCallsThisFrame) + ",\"ops\":[\n" +
           d.ops + "]}";
  return 1;
}

// Draws the staged frame once more, as the game's frame loop would: the node tree to the renderer.
// which: 0 the engine with its atlas, 1 the one without.
EMSCRIPTEN_KEEPALIVE void framebench_draw(int which) {
  if (theBench) (which ? theBench->separate : theBench->atlas).draw();
}

EMSCRIPTEN_KEEPALIVE const char* framebench_frame_json() { return theBench ? theBench->json.c_str() : "null"; }

}  // extern "C"

int main() { return 0; }
