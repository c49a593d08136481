// The benchmarks' child processes: each mode does one thing in a fresh process and reports it, so
// that start-up and memory are measured from a process's own beginning.
//
//   tarnwold_probe startup T0 OUT DATA          the game's headless start to its first frame drawn
//   tarnwold_probe startup-list LIST DATA       the same start, writing the images and texts of that frame
//   tarnwold_probe startup-sdl T0 OUT LIST      a plain SDL program: the same renderer, images, fonts and
//                                               texts, one frame of them drawn and presented
//   tarnwold_probe startup-window T0 OUT DATA   the game's start in a window to its first frame presented
//   tarnwold_probe sdl-baseline OUT             SDL, SDL_ttf and a 540x960 software renderer, nothing else
//   tarnwold_probe simulate OUT RUNS            the app's own `tarnwold --simulate RUNS`, in this process
//   tarnwold_probe memory-drawn OUT RUNS        RUNS simulated runs on the SDL renderer, drawing every 10th frame
//   tarnwold_probe callgrind                    ten simulated seconds of a run, for valgrind's callgrind
//
// T0 is the parent's CLOCK_MONOTONIC in nanoseconds just before it started this process; OUT gets the
// nanoseconds from T0 to the moment measured, or for the memory modes the process's peak resident
// memory in kilobytes (VmHWM: the kernel's rusage of a spawned child also counts its parent's pages).

#include <SDL.h>
#include <SDL_ttf.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "bench/FrameCapture.h"
#include "app/Simulator.h"
#include "engine/Director.h"
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/Scene.h"
#include "engine/backends/sdl/DesktopAdService.h"
#include "engine/backends/sdl/PngFile.h"
#include "engine/backends/sdl/SdlAudioPlayer.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/Lrand48Random.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/RecordingBrowser.h"
#include "engine/services/StreamLog.h"
#include "game/run/GameScene.h"
#include "game/shell/AppDelegate.h"

namespace {

constexpr eng::Size kScreen{540, 960};

// The game's services as the start-up probes give them: the save in the data directory, silent
// sound, an ad always ready, a recording browser, seed 1 and a pinned clock.
struct ProbeServices {
  ProbeServices(const std::string& dataDir, eng::DebugLog& log)
      : log(log),
        store(eng::FileProgressStore::open(dataDir, log)),
        audio(eng::SdlAudioPlayer::create(TARNWOLD_ASSET_DIR, log, eng::SdlAudioPlayer::Output::Silent)) {
    random.seed(1);
  }
  eng::ServiceSet set() { return eng::ServiceSet{store.get(), audio.get(), &ads, &browser, &log, &random, &clock}; }

  eng::DebugLog& log;
  std::unique_ptr<eng::FileProgressStore> store;
  std::unique_ptr<eng::SdlAudioPlayer> audio;
  eng::DesktopAdService ads{true};
  eng::RecordingBrowser browser;
  eng::Lrand48Random random;
  eng::PinnedLocalClock clock{eng::LocalTime{2026, 3, 4, 10, 0, 0}};
};

long long monotonicNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void writeElapsed(const char* outFile, long long t0) {
  long long elapsed = monotonicNanoseconds() - t0;
  std::ofstream(outFile) << elapsed << "\n";
}

// The peak resident memory of this process so far, in kilobytes.
long peakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

int writePeakMemory(const char* outFile, int code) {
  std::ofstream(outFile) << peakResidentKilobytes() << "\n";
  return code;
}

void headlessHints() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
}

// The game's own headless start, as the app makes it: the software renderer, the save on disk, silent
// sound, the ad stand-in; the launch, one frame, and that frame drawn and presented. With a list
// file, the frame goes through a recorder that writes down its images and texts (not measured).
int startup(long long t0, const char* outFile, const char* listFile, const char* dataDir) {
  headlessHints();
  eng::StreamLog log(false);
  std::unique_ptr<eng::SdlRenderer> sdl = eng::SdlRenderer::createOffscreen(kScreen, &log);
  if (!sdl) return 1;
  std::unique_ptr<bench::CapturingRenderer> capture;
  if (listFile) capture = std::make_unique<bench::CapturingRenderer>(*sdl);
  eng::Renderer* renderer = capture ? static_cast<eng::Renderer*>(capture.get()) : sdl.get();
  ProbeServices probeServices(dataDir, log);
  const eng::ServiceSet services = probeServices.set();
  int code = 0;
  {
    eng::Director director(*renderer, services, kScreen, TARNWOLD_ASSET_DIR);
    game::AppDelegate delegate;
    if (!delegate.applicationDidFinishLaunching()) return 1;
    director.mainLoop(1.0 / 60.0);
    if (capture) capture->capturing = true;
    director.drawFrame();
    if (capture) capture->capturing = false;
    SDL_RenderPresent(sdl->sdlRenderer());
    if (outFile) writeElapsed(outFile, t0);
    if (listFile) {
      std::ofstream list(listFile);
      for (const std::string& name : director.getTextureCache().namesAsked())
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
          list << "image\t" << director.getTextureCache().resolve(name) << "\n";
      std::map<uint32_t, std::string> imagePaths;
      for (const std::string& name : director.getTextureCache().namesAsked())
        if (eng::Texture* texture = director.getTextureCache().get(name); texture && texture->getId())
          imagePaths[texture->getId()] = director.getTextureCache().resolve(name);
      std::map<uint32_t, int> textIndex;
      for (const auto& [id, request] : capture->texts) {
        std::string text;
        for (char c : request.text) text += c == '\n' ? std::string("\\n") : std::string(1, c);
        list << "text\t" << request.fontFile << "\t" << request.fontSize << "\t" << request.dimensions.width << "\t"
             << text << "\n";
        textIndex.emplace(id, int(textIndex.size()));
      }
      // What the frame drew, as output rectangles (top-left origin): upright quads and fills.
      auto box = [](const eng::Vec2 c[4]) {
        float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
        float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
        std::ostringstream out;
        out << x0 << " " << kScreen.height - y1 << " " << x1 - x0 << " " << y1 - y0;
        return out.str();
      };
      auto rgba = [](eng::Color4B c) {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
      };
      for (const bench::DrawOp& op : capture->ops) {
        if (op.kind == bench::DrawOp::Kind::Image && imagePaths.count(op.id))
          list << "draw-image\t" << imagePaths[op.id] << "\t" << op.rect.minX() << " " << op.rect.minY() << " "
               << op.rect.size.width << " " << op.rect.size.height << "\t" << box(op.corners) << "\t" << rgba(op.color)
               << "\n";
        else if (op.kind == bench::DrawOp::Kind::Text && textIndex.count(op.id))
          list << "draw-text\t" << textIndex[op.id] << "\t" << box(op.corners) << "\t" << rgba(op.color) << "\n";
        else if (op.kind == bench::DrawOp::Kind::Quad)
          list << "fill\t" << box(op.corners) << "\t" << rgba(op.color) << "\n";
      }
      if (!list) code = 1;
    }
  }
  SDL_Quit();
  return code;
}

// The game's start in a window, as the app makes it: the window and its renderer, the save on disk,
// silent sound, the ad stand-in; the launch, one frame drawn and presented.
int startupWindow(long long t0, const char* outFile, const char* dataDir) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  eng::StreamLog log(false);
  eng::SdlWindow::Options options;
  options.title = "Tarnwold";
  options.screen = kScreen;
  game::AppDelegate::ContextAttributes bits = game::AppDelegate::contextAttributes();
  options.context = {bits.red, bits.green, bits.blue, bits.alpha, bits.depth, bits.stencil};
  std::string error;
  std::unique_ptr<eng::SdlWindow> window = eng::SdlWindow::create(options, &log, &error);
  if (!window) return 1;
  ProbeServices probeServices(dataDir, log);
  const eng::ServiceSet services = probeServices.set();
  {
    eng::Director director(window->renderer(), services, kScreen, TARNWOLD_ASSET_DIR);
    game::AppDelegate delegate;
    if (!delegate.applicationDidFinishLaunching()) return 1;
    director.mainLoop(1.0 / 60.0);
    director.drawFrame();
    window->present();
    writeElapsed(outFile, t0);
  }
  window.reset();
  SDL_Quit();
  return 0;
}

// What the game's start does, written as a plain SDL program would: the software renderer on a
// surface, SDL_ttf, every image of the first frame decoded and made a texture, every text rendered
// at its size, all of it drawn once and presented.
int startupSdl(long long t0, const char* outFile, const char* listFile) {
  headlessHints();
  std::ifstream list(listFile);
  std::vector<std::string> images;
  struct Text {
    std::string font, text;
    float size = 0, boxWidth = 0;
  };
  std::vector<Text> texts;
  struct Draw {
    std::string image;  // a picture, or
    int text = -1;      // a text by its index, or -2: a flat fill
    std::vector<float> src, dst, rgba;
  };
  std::vector<Draw> draws;
  for (std::string line; std::getline(list, line);) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (fields.size() == 2 && fields[0] == "image") images.push_back(fields[1]);
    auto numbers = [](const std::string& text) {
      std::istringstream in(text);
      std::vector<float> values;
      for (float v = 0; in >> v;) values.push_back(v);
      return values;
    };
    if (fields.size() == 5 && fields[0] == "draw-image")
      draws.push_back(Draw{fields[1], -1, numbers(fields[2]), numbers(fields[3]), numbers(fields[4])});
    if (fields.size() == 4 && fields[0] == "draw-text")
      draws.push_back(Draw{"", std::stoi(fields[1]), {}, numbers(fields[2]), numbers(fields[3])});
    if (fields.size() == 3 && fields[0] == "fill") draws.push_back(Draw{"", -2, {}, numbers(fields[1]), numbers(fields[2])});
    if (fields.size() == 5 && fields[0] == "text") {
      std::string text;
      for (size_t i = 0; i < fields[4].size(); ++i)
        if (fields[4][i] == '\\' && i + 1 < fields[4].size() && fields[4][i + 1] == 'n') {
          text += '\n';
          ++i;
        } else {
          text += fields[4][i];
        }
      texts.push_back(Text{fields[1], text, std::stof(fields[2]), std::stof(fields[3])});
    }
  }
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, int(kScreen.width), int(kScreen.height), 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  if (!renderer || TTF_Init() != 0) return 1;
  std::vector<SDL_Texture*> textures;
  std::map<std::string, SDL_Texture*> byPath;
  std::vector<SDL_Texture*> byText;
  int missing = 0;
  for (const std::string& path : images) {
    SDL_Surface* surface = eng::loadPngFile(path, nullptr);
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
      textures.push_back(texture);
      byPath[path] = texture;
    } else {
      ++missing;
    }
  }
  std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  for (const Text& t : texts) {
    int size = std::max(1, int(std::lround(t.size)));
    TTF_Font*& font = fonts[{t.font, size}];
    if (!font) font = TTF_OpenFont(t.font.c_str(), size);
    if (!font || t.text.empty()) continue;
    SDL_Surface* surface = t.boxWidth > 0 ? TTF_RenderUTF8_Solid_Wrapped(font, t.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                                       uint32_t(t.boxWidth))
                                          : TTF_RenderUTF8_Solid(font, t.text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
    if (surface) SDL_FreeSurface(surface);
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      textures.push_back(texture);
    }
    byText.push_back(texture);
  }
  // The frame: the first flat fill as the clear, then every draw the cheapest way.
  size_t first = 0;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  if (!draws.empty() && draws[0].text == -2 && draws[0].rgba.size() == 4 && draws[0].rgba[3] == 255) {
    SDL_SetRenderDrawColor(renderer, Uint8(draws[0].rgba[0]), Uint8(draws[0].rgba[1]), Uint8(draws[0].rgba[2]), 255);
    first = 1;
  }
  SDL_RenderClear(renderer);
  for (size_t i = first; i < draws.size(); ++i) {
    const Draw& d = draws[i];
    if (d.dst.size() != 4 || d.rgba.size() != 4) continue;
    SDL_FRect dst{d.dst[0], d.dst[1], d.dst[2], d.dst[3]};
    auto c = [&d](int k) { return Uint8(d.rgba[size_t(k)]); };
    if (d.text == -2) {
      SDL_SetRenderDrawBlendMode(renderer, c(3) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, c(0), c(1), c(2), c(3));
      SDL_RenderFillRectF(renderer, &dst);
      continue;
    }
    SDL_Texture* texture = d.text >= 0 ? (size_t(d.text) < byText.size() ? byText[size_t(d.text)] : nullptr)
                                       : byPath.count(d.image) ? byPath[d.image] : nullptr;
    if (!texture) continue;
    SDL_SetTextureColorMod(texture, c(0), c(1), c(2));
    SDL_SetTextureAlphaMod(texture, c(3));
    if (d.src.size() == 4) {
      SDL_Rect src{int(d.src[0]), int(d.src[1]), int(d.src[2]), int(d.src[3])};
      SDL_RenderCopyF(renderer, texture, &src, &dst);
    } else {
      SDL_RenderCopyF(renderer, texture, nullptr, &dst);
    }
  }
  SDL_RenderPresent(renderer);
  writeElapsed(outFile, t0);
  for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
  for (auto& [key, font] : fonts)
    if (font) TTF_CloseFont(font);
  TTF_Quit();
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  SDL_Quit();
  return missing == 0 && !images.empty() && !draws.empty() ? 0 : 1;
}

int sdlBaseline() {
  headlessHints();
  eng::StreamLog log(false);
  std::unique_ptr<eng::SdlRenderer> renderer = eng::SdlRenderer::createOffscreen(kScreen, &log);
  if (!renderer) return 1;
  renderer->beginFrame(eng::Color4B{0, 0, 0, 255});
  renderer->endFrame();
  renderer.reset();
  SDL_Quit();
  return 0;
}

app::SimulationSettings knightSettings(int runs) {
  app::SimulationSettings settings;
  settings.runs = runs;
  settings.heroType = 1;
  settings.curseId = 0;
  settings.start = eng::LocalTime{2026, 3, 4, 10, 0, 0};
  return settings;
}

int memoryDrawn(int runs) {
  headlessHints();
  eng::StreamLog log(false);
  std::unique_ptr<eng::SdlRenderer> renderer = eng::SdlRenderer::createOffscreen(kScreen, &log);
  if (!renderer) return 1;
  {
    app::Simulator simulator(knightSettings(runs), TARNWOLD_ASSET_DIR, {}, log, renderer.get());
    if (!simulator.start()) return 1;
    while (static_cast<int>(simulator.runs().size()) < runs) {
      simulator.step();
      if (simulator.frames() % 10 == 0) simulator.director().drawFrame();
      if (simulator.simulatedSeconds() > 3600.0 * runs) return 1;
    }
  }
  renderer.reset();
  SDL_Quit();
  return 0;
}

}  // namespace

// Callgrind counts only inside this function (--toggle-collect), so start-up is left out.
extern "C" __attribute__((noinline)) void tarnwold_ten_simulated_seconds(app::Simulator* simulator) {
  for (int i = 0; i < 600; ++i) simulator->step();
}

namespace {

int callgrindRun() {
  eng::StreamLog log(false);
  app::Simulator simulator(knightSettings(1000), TARNWOLD_ASSET_DIR, {}, log);
  if (!simulator.start()) return 1;
  // From the first frame of the first run.
  for (int i = 0; i < 60 * 60; ++i) {
    eng::Scene* scene = simulator.director().getRunningScene();
    if (scene && !scene->getChildren().empty() && dynamic_cast<game::GameScene*>(scene->getChildren().front())) break;
    simulator.step();
  }
  tarnwold_ten_simulated_seconds(&simulator);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "startup" && argc == 5) return startup(std::atoll(argv[2]), argv[3], nullptr, argv[4]);
  if (mode == "startup-list" && argc == 4) return startup(0, nullptr, argv[2], argv[3]);
  if (mode == "startup-sdl" && argc == 5) return startupSdl(std::atoll(argv[2]), argv[3], argv[4]);
  if (mode == "startup-window" && argc == 5) return startupWindow(std::atoll(argv[2]), argv[3], argv[4]);
  if (mode == "sdl-baseline" && argc == 3) return writePeakMemory(argv[2], sdlBaseline());
  if (mode == "memory-drawn" && argc == 4) return writePeakMemory(argv[2], memoryDrawn(std::atoi(argv[3])));
  if (mode == "simulate" && argc == 5) {
    app::AppEnvironment environment = app::processEnvironment();
    environment.assetDir = TARNWOLD_ASSET_DIR;
    std::ostringstream table;
    environment.out = &table;
    int code = app::runApp({"--simulate", argv[3], "--hero", "1", "--curse", "0", "--data-dir", argv[4], "--time",
                            "2026-03-04T10:00:00"},
                           environment);
    return writePeakMemory(argv[2], code);
  }
  if (mode == "callgrind") return callgrindRun();
  std::fprintf(stderr, "usage: tarnwold_probe startup|startup-list|startup-sdl|startup-window|sdl-baseline|simulate|memory-drawn|callgrind ...\n");
  return 2;
}
