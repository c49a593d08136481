// The busiest run frame in the browser: the same moment as the native benchmark's (bench/BusyRun),
// drawn by the engine on the web renderer. The measuring page (tests/web/measure.mjs) times
// framebench_draw() against a minimal WebGL page that draws the frame's quads, which
// framebench_frame_json() hands it: every image, text and triangle draw of one frame, in order.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BusyRun.h"
#include "engine/backends/web/WebRenderer.h"
#include "engine/services/StreamLog.h"
#include "game/shell/StoreKeys.h"

namespace {

// Passes everything to the web renderer; while capturing, also writes each draw down as JSON.
class RecordingRenderer : public eng::Renderer {
 public:
  explicit RecordingRenderer(eng::Renderer& inner) : inner_(inner) {}

  bool capturing = false;
  std::string ops;                             // JSON objects, comma separated
  std::map<uint32_t, std::string> imagePaths;  // by id
  std::map<uint32_t, eng::Size> textSizes;     // by id
  int quads = 0;

  bool loadImage(const std::string& path, eng::ImageInfo& out) override {
    bool ok = inner_.loadImage(path, out);
    if (ok) imagePaths[out.id] = path;
    return ok;
  }
  void releaseImage(uint32_t id) override { inner_.releaseImage(id); }
  eng::Size measureText(const eng::TextRequest& request) override { return inner_.measureText(request); }
  eng::TextBlock renderText(const eng::TextRequest& request) override {
    eng::TextBlock block = inner_.renderText(request);
    if (block.id) textSizes[block.id] = block.size;
    return block;
  }
  void releaseText(uint32_t id) override { inner_.releaseText(id); }
  void beginFrame(eng::Color4B clear) override {
    if (capturing) add("{\"op\":\"clear\",\"color\":" + color(clear) + "}");
    inner_.beginFrame(clear);
  }
  void drawImage(uint32_t id, const eng::Rect& src, const eng::Vec2 corners[4], eng::Color4B tint) override {
    if (capturing) {
      add(format("{\"op\":\"image\",\"id\":%u,\"src\":[%g,%g,%g,%g],\"corners\":", id, src.origin.x, src.origin.y,
                 src.size.width, src.size.height) +
          points(corners, 4) + ",\"tint\":" + color(tint) + "}");
      ++quads;
    }
    inner_.drawImage(id, src, corners, tint);
  }
  void drawText(uint32_t id, const eng::Vec2 corners[4], eng::Color4B tint) override {
    if (capturing) {
      add(format("{\"op\":\"text\",\"id\":%u,\"corners\":", id) + points(corners, 4) + ",\"tint\":" + color(tint) + "}");
      ++quads;
    }
    inner_.drawText(id, corners, tint);
  }
  void drawTriangles(uint32_t id, const eng::Vertex* vertices, int count) override {
    if (capturing) {
      std::string v = "[";
      for (int i = 0; i < count; ++i) {
        const eng::Vertex& x = vertices[i];
        v += format("%s%g,%g,%g,%g,%d,%d,%d,%d", i ? "," : "", x.position.x, x.position.y, x.texCoord.x, x.texCoord.y,
                    x.color.r, x.color.g, x.color.b, x.color.a);
      }
      add(format("{\"op\":\"triangles\",\"id\":%u,\"vertices\":", id) + v + "]}");
      quads += count / 6;
    }
    inner_.drawTriangles(id, vertices, count);
  }
  void fillRect(const eng::Rect& r, eng::Color4B c) override {
    if (capturing) {
      add(format("{\"op\":\"fill\",\"rect\":[%g,%g,%g,%g],\"color\":", r.origin.x, r.origin.y, r.size.width,
                 r.size.height) +
          color(c) + "}");
      ++quads;
    }
    inner_.fillRect(r, c);
  }
  void pushClip(const eng::Rect& r) override {
    if (capturing)
      add(format("{\"op\":\"pushClip\",\"rect\":[%g,%g,%g,%g]}", r.origin.x, r.origin.y, r.size.width, r.size.height));
    inner_.pushClip(r);
  }
  void popClip() override {
    if (capturing) add("{\"op\":\"popClip\"}");
    inner_.popClip();
  }
  void endFrame() override {
    inner_.endFrame();
    drawCallsThisFrame = inner_.drawCallsThisFrame;
  }

 private:
  template <class... A>
  static std::string format(const char* f, A... a) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, f, a...);
    return buffer;
  }
  static std::string color(eng::Color4B c) { return format("[%d,%d,%d,%d]", c.r, c.g, c.b, c.a); }
  static std::string points(const eng::Vec2* p, int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += format("%s%g,%g", i ? "," : "", p[i].x, p[i].y);
    return s + "]";
  }
  void add(const std::string& op) {
    if (!ops.empty()) ops += ",\n";
    ops += op;
  }

  eng::Renderer& inner_;
};

struct Bench {
  eng::StreamLog log{false};
  std::unique_ptr<eng::WebRenderer> web;
  std::unique_ptr<RecordingRenderer> recorder;
  std::unique_ptr<bench::BenchStage> stage;
  std::string json;
};

Bench* theBench = nullptr;

}  // namespace

extern "C" {

// Builds the busiest frame on the page's canvas; 1 when it stands, 0 otherwise.
EMSCRIPTEN_KEEPALIVE int framebench_setup() {
  if (theBench) return 1;
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = false;
  attributes.antialias = false;
  attributes.majorVersion = 1;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return 0;

  auto* b = new Bench();
  const eng::Size screen(bench::kScreenWidth, bench::kScreenHeight);
  b->web = eng::WebRenderer::create(screen, static_cast<int>(screen.width), static_cast<int>(screen.height), &b->log);
  if (!b->web) return 0;
  b->recorder = std::make_unique<RecordingRenderer>(*b->web);
  eng::MemoryProgressStore::Values mage{{game::storeKey(game::StoreKey::SelectedHero), 2}};
  b->stage = std::make_unique<bench::BenchStage>(*b->recorder, "/assets", mage, 1);
  bench::BusyRun busy(*b->stage);
  if (!busy.build()) return 0;
  b->stage->frames(3);  // the kill, the row built, the fire ball burning, the texts in the air
  eng::Director& director = b->stage->director();
  director.drawFrame();  // texts are rasterised on their first draw
  b->recorder->ops.clear();
  b->recorder->quads = 0;
  b->recorder->capturing = true;
  director.drawFrame();
  b->recorder->capturing = false;

  std::string images, texts;
  for (const auto& [id, path] : b->recorder->imagePaths) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    images += (images.empty() ? "" : ",") + ("\"" + std::to_string(id) + "\":\"" + name + "\"");
  }
  for (const auto& [id, size] : b->recorder->textSizes) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "\"%u\":[%d,%d]", id, static_cast<int>(size.width), static_cast<int>(size.height));
    texts += (texts.empty() ? "" : ",") + std::string(entry);
  }
  char head[160];
  std::snprintf(head, sizeof head, "{\"screen\":[%d,%d],\"quads\":%d,\"drawCalls\":%u,", static_cast<int>(screen.width),
                static_cast<int>(screen.height), b->recorder->quads, b->recorder->drawCallsThisFrame);
  b->json = std::string(head) + "\"images\":{" + images + "},\"texts\":{" + texts + "},\"ops\":[\n" + b->recorder->ops +
            "]}";
  theBench = b;
  return 1;
}

// Draws the busiest frame once more, as the game's frame loop would: the node tree to the renderer.
EMSCRIPTEN_KEEPALIVE void framebench_draw() {
  if (theBench) theBench->stage->director().drawFrame();
}

EMSCRIPTEN_KEEPALIVE const char* framebench_frame_json() { return theBench ? theBench->json.c_str() : "null"; }

}  // extern "C"

int main() { return 0; }
