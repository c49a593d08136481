// The benchmarks' child processes: each mode does one thing in a fresh process and reports it, so
// that start-up and memory are measured from a process's own beginning.
//
//   tarnwold_probe startup T0 OUT IMAGES DATA   the game's headless start to its first frame drawn
//   tarnwold_probe decode T0 OUT IMAGES         only decoding the images of that first frame
//   tarnwold_probe sdl-baseline OUT             SDL, SDL_ttf and a 540x960 software renderer, nothing else
//   tarnwold_probe simulate OUT RUNS            the app's own `tarnwold --simulate RUNS`, in this process
//   tarnwold_probe memory-drawn OUT RUNS        RUNS simulated runs on the SDL renderer, drawing every 10th frame
//   tarnwold_probe callgrind                    ten simulated seconds of a run, for valgrind's callgrind
//
// T0 is the parent's CLOCK_MONOTONIC in nanoseconds just before it started this process; OUT gets the
// nanoseconds from T0 to the moment measured, or for the memory modes the process's peak resident
// memory in kilobytes (VmHWM: the kernel's rusage of a spawned child also counts its parent's pages).

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Simulator.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/backends/sdl/DesktopAdService.h"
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
// sound, the ad stand-in; the launch, one frame, and that frame drawn.
int startup(long long t0, const char* outFile, const char* imageList, const char* dataDir) {
  headlessHints();
  eng::StreamLog log(false);
  std::unique_ptr<eng::SdlRenderer> renderer = eng::SdlRenderer::createOffscreen(kScreen, &log);
  if (!renderer) return 1;
  std::unique_ptr<eng::FileProgressStore> store = eng::FileProgressStore::open(dataDir, log);
  std::unique_ptr<eng::SdlAudioPlayer> audio =
      eng::SdlAudioPlayer::create(TARNWOLD_ASSET_DIR, log, eng::SdlAudioPlayer::Output::Silent);
  eng::DesktopAdService ads(true);
  eng::RecordingBrowser browser;
  eng::Lrand48Random random;
  random.seed(1);
  eng::PinnedLocalClock clock(eng::LocalTime{2026, 3, 4, 10, 0, 0});
  eng::ServiceSet services{store.get(), audio.get(), &ads, &browser, &log, &random, &clock};
  int code = 0;
  {
    eng::Director director(*renderer, services, kScreen, TARNWOLD_ASSET_DIR);
    game::AppDelegate delegate;
    if (!delegate.applicationDidFinishLaunching()) return 1;
    director.mainLoop(1.0 / 60.0);
    director.drawFrame();
    writeElapsed(outFile, t0);
    std::ofstream list(imageList);
    for (const std::string& name : director.getTextureCache().namesAsked())
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        list << director.getTextureCache().resolve(name) << "\n";
    if (!list) code = 1;
  }
  IMG_Quit();
  SDL_Quit();
  return code;
}

int decode(long long t0, const char* outFile, const char* imageList) {
  std::ifstream list(imageList);
  std::vector<std::string> paths;
  for (std::string line; std::getline(list, line);)
    if (!line.empty()) paths.push_back(line);
  int decoded = 0;
  for (const std::string& path : paths)
    if (SDL_Surface* surface = IMG_Load(path.c_str())) {
      ++decoded;
      SDL_FreeSurface(surface);
    }
  writeElapsed(outFile, t0);
  IMG_Quit();
  return decoded == static_cast<int>(paths.size()) ? 0 : 1;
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
  if (mode == "startup" && argc == 6) return startup(std::atoll(argv[2]), argv[3], argv[4], argv[5]);
  if (mode == "decode" && argc == 5) return decode(std::atoll(argv[2]), argv[3], argv[4]);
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
  std::fprintf(stderr, "usage: tarnwold_probe startup|decode|sdl-baseline|simulate|memory-drawn|callgrind ...\n");
  return 2;
}
