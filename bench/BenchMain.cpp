// ./benchmark: every figure of the game's performance, each beside its reference, in one table.
// The update figures run as Google Benchmark benchmarks; drawing is timed here, the engine and its
// reference loop taking turns (medians of interleaved repetitions, so that a machine's drift falls
// on both); start-up, memory, the simulator's processes and the idle window run in child processes
// (tarnwold_probe, the game itself) so that they count from a process's beginning. Nothing here
// judges a figure: the goals are printed beside them.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimulationBatch.h"
#include "app/Simulator.h"
#include "bench/BusyRun.h"
#include "bench/FrameCapture.h"
#include "bench/ScreenFrames.h"
#include "engine/FrameSignature.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/StreamLog.h"
#include "game/shell/StoreKeys.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr double kFrameBudgetMicroseconds = 1e6 / 60;
constexpr int kBusyFramesAfter = 10;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long long monotonicNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

eng::MemoryProgressStore::Values mageSave() { return {{game::storeKey(game::StoreKey::SelectedHero), 2}}; }

// --- in-process benchmarks ----------------------------------------------------------------------

// The CPU time of the busiest frame's update, and of the busy frames that follow it (no drawing).
// One director serves every iteration, as one process serves every run: images are decoded once.
// The renderer is the window's (SDL, software here): it measures the texts that labels are given.
// With range(1) set the headless renderer measures instead, as in the simulator.
void busiestFrameUpdate(benchmark::State& state) {
  bool after = state.range(0) != 0;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  eng::StreamLog log(false);
  eng::HeadlessRenderer headless;
  std::unique_ptr<eng::SdlRenderer> sdl =
      eng::SdlRenderer::createOffscreen(eng::Size(bench::kScreenWidth, bench::kScreenHeight), &log);
  if (!sdl) {
    state.SkipWithError("no SDL renderer");
    return;
  }
  eng::Renderer& renderer = state.range(1) ? static_cast<eng::Renderer&>(headless) : *sdl;
  bench::BenchStage stage(renderer, TARNWOLD_ASSET_DIR, mageSave(), 1);
  bench::BusyRun warmUp(stage);
  if (!warmUp.build()) {
    state.SkipWithError("the busy run could not be built");
    return;
  }
  stage.frames(60);
  for (auto _ : state) {
    bench::BusyRun busy(stage);
    if (!busy.build()) {
      state.SkipWithError("the busy run could not be built");
      return;
    }
    if (after) stage.frames(1);
    int frames = after ? kBusyFramesAfter : 1;
    double start = threadCpuSeconds();
    stage.frames(frames);
    state.SetIterationTime((threadCpuSeconds() - start) / frames);
  }
}

// Keeps every run's figures for the table instead of printing them.
class Collector : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        const std::string& args = run.run_name.args;
        results[run.run_name.function_name + (args.empty() ? "" : "/" + args)].push_back(run);
      }
  }
  std::map<std::string, std::vector<Run>> results;

  // Seconds per iteration, the median over repetitions.
  std::optional<double> secondsPerIteration(const std::string& name) const {
    auto it = results.find(name);
    if (it == results.end() || it->second.empty()) return std::nullopt;
    std::vector<double> values;
    for (const Run& run : it->second) values.push_back(run.real_accumulated_time / double(run.iterations));
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
};

// --- child processes ----------------------------------------------------------------------------

struct ChildResult {
  bool ok = false;
  long maxRssKilobytes = 0;
};

// The environment with some variables set.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& o : overrides)
      if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), overrides.begin(), overrides.end());
  return env;
}

std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (const std::string& s : strings) p.push_back(const_cast<char*>(s.c_str()));
  p.push_back(nullptr);
  return p;
}

// Starts a program, its output to `out` (or nowhere); -1 when it cannot start.
pid_t startChild(const std::vector<std::string>& args, const std::vector<std::string>& overrides = {},
                 const std::string& out = "/dev/null") {
  std::vector<char*> argv = pointers(args);
  std::vector<std::string> envStrings = environmentWith(overrides);
  std::vector<char*> envp = pointers(envStrings);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

ChildResult runChild(const std::vector<std::string>& args, const std::string& out = "/dev/null",
                     const std::vector<std::string>& overrides = {}) {
  pid_t pid = startChild(args, overrides, out);
  ChildResult result;
  if (pid < 0) return result;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.maxRssKilobytes = usage.ru_maxrss;
  return result;
}

std::optional<double> readMilliseconds(const fs::path& file) {
  std::ifstream in(file);
  long long nanoseconds = 0;
  if (!(in >> nanoseconds)) return std::nullopt;
  return double(nanoseconds) / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct StartupFigures {
  std::optional<double> startupMs, plainMs;
  std::optional<double> sdlDefaultsMs;  // the trivial window as SDL opens it by default (compose table read)
  size_t images = 0, texts = 0;
};

// The game's start and a plain SDL program with the same set-up, each measured ten times, the two
// alternating; the medians.
StartupFigures measureStartup(const fs::path& work) {
  StartupFigures figures;
  // A returning player's start: the save the listing run wrote is there (a first start also writes it).
  fs::path list = work / "first-frame.txt", out = work / "elapsed.txt", data = work / "startup-data";
  if (!runChild({TARNWOLD_PROBE_PATH, "startup-list", list.string(), data.string()}).ok) return figures;
  std::vector<double> startups, plains;
  for (int i = 0; i < 10; ++i) {
    long long t0 = monotonicNanoseconds();
    if (!runChild({TARNWOLD_PROBE_PATH, "startup", std::to_string(t0), out.string(), data.string()}).ok) return figures;
    if (auto ms = readMilliseconds(out)) startups.push_back(*ms);
    t0 = monotonicNanoseconds();
    if (!runChild({TARNWOLD_PROBE_PATH, "startup-sdl", std::to_string(t0), out.string(), list.string()}).ok)
      return figures;
    if (auto ms = readMilliseconds(out)) plains.push_back(*ms);
  }
  std::ifstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    figures.images += line.rfind("image\t", 0) == 0 ? 1 : 0;
    figures.texts += line.rfind("text\t", 0) == 0 ? 1 : 0;
  }
  if (!startups.empty()) figures.startupMs = median(startups);
  if (!plains.empty()) figures.plainMs = median(plains);
  return figures;
}

void settleDisplay() {
  timespec pause{0, 150'000'000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// The game's start in a window on the display against the trivial window program (opened as the game
// opens its window, and, for scale, as SDL opens one by default), 21 times each, taking turns; the medians (a start is short, and a window's start swings with the X server's load).
// Each start waits a moment first: the X server is still taking down the client before it when that
// one's process has ended, and a start right behind it took some 15-20 ms longer, whichever program
// it was. Both are timed as a player starts them, on a display at rest. A first, unmeasured start writes the save, as a returning player has it.
StartupFigures measureWindowStartup(int display, const fs::path& work) {
  StartupFigures figures;
  const std::vector<std::string> env = {"DISPLAY=:" + std::to_string(display), "SDL_VIDEODRIVER=x11",
                                        "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"};
  fs::path out = work / "window-elapsed.txt", data = work / "window-startup-data";
  fs::create_directories(data);
  if (!runChild({TARNWOLD_PROBE_PATH, "startup-window", "0", out.string(), data.string()}, "/dev/null", env).ok)
    return figures;
  std::vector<double> game, trivial, sdlDefaults;
  for (int i = 0; i < 21; ++i) {
    settleDisplay();
    std::string t0 = std::to_string(monotonicNanoseconds());
    if (!runChild({TARNWOLD_PROBE_PATH, "startup-window", t0, out.string(), data.string()}, "/dev/null", env).ok)
      return figures;
    if (auto ms = readMilliseconds(out)) game.push_back(*ms);
    settleDisplay();
    t0 = std::to_string(monotonicNanoseconds());
    if (!runChild({TARNWOLD_TRIVIAL_WINDOW_PATH, t0, out.string()}, "/dev/null", env).ok) return figures;
    if (auto ms = readMilliseconds(out)) trivial.push_back(*ms);
    settleDisplay();
    t0 = std::to_string(monotonicNanoseconds());
    if (!runChild({TARNWOLD_TRIVIAL_WINDOW_PATH, t0, out.string(), "sdl-defaults"}, "/dev/null", env).ok)
      return figures;
    if (auto ms = readMilliseconds(out)) sdlDefaults.push_back(*ms);
  }
  if (!game.empty()) figures.startupMs = median(game);
  if (!trivial.empty()) figures.plainMs = median(trivial);
  if (!sdlDefaults.empty()) figures.sdlDefaultsMs = median(sdlDefaults);
  return figures;
}

// --- drawing ---------------------------------------------------------------------------------------

struct DrawFigures {
  std::optional<double> engineMs, minimalMs;
  long differentPixels = -1;  // between the engine's picture and the loop's
  long keptDiffers = -1;      // between the engine's frame drawn whole and as it draws it (a kept backdrop)
  long partDiffers = -1;      // inside the part a window redraws a second later (a countdown), against whole
};

std::vector<uint8_t> readPixels(SDL_Renderer* renderer) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
  return pixels;
}

// Where frames are drawn: SDL's software renderer into a surface, or its opengl renderer into a
// window on a virtual display.
struct DrawTarget {
  std::string driver;
  eng::Size screen;
  SDL_Window* window = nullptr;
  std::unique_ptr<eng::SdlRenderer> sdl;
  eng::StreamLog log{false};

  static std::unique_ptr<DrawTarget> create(const std::string& driver, eng::Size screen) {
    auto target = std::make_unique<DrawTarget>();
    target->driver = driver;
    target->screen = screen;
    if (driver == "software") {
      target->sdl = eng::SdlRenderer::createOffscreen(screen, &target->log);
    } else {
      target->window = SDL_CreateWindow("bench", 0, 0, int(screen.width), int(screen.height), SDL_WINDOW_OPENGL);
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
      SDL_Renderer* r = target->window ? SDL_CreateRenderer(target->window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
      SDL_RendererInfo info{};
      if (r && (SDL_GetRendererInfo(r, &info) != 0 || driver != info.name)) {
        SDL_DestroyRenderer(r);
        r = nullptr;
      }
      if (r) target->sdl = eng::SdlRenderer::createForRenderer(r, screen, &target->log);
    }
    if (!target->sdl) return nullptr;
    return target;
  }
  ~DrawTarget() {
    SDL_Renderer* r = sdl && window ? sdl->sdlRenderer() : nullptr;
    sdl.reset();
    if (r) SDL_DestroyRenderer(r);
    if (window) SDL_DestroyWindow(window);
  }
  // The pixel format of the picture drawn: the offscreen surface's, or the window's.
  Uint32 pixelFormat() const { return window ? SDL_GetWindowPixelFormat(window) : Uint32(SDL_PIXELFORMAT_ARGB8888); }
  // Waits until what was asked is drawn: reading a pixel back cannot happen before.
  void finish() {
    SDL_RenderFlush(sdl->sdlRenderer());
    if (window) {
      SDL_Rect one{0, 0, 1, 1};
      uint32_t pixel = 0;
      SDL_RenderReadPixels(sdl->sdlRenderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
  }
};

// A second of the game later, the frame drawn only where it changed (what a window that shows only
// that part draws: the curse panel's countdown), over an output painted another colour first: the
// pixels inside that part that are not those of the same frame drawn whole. -1 when the picture
// changed in a way that is drawn whole (the busy run).
long partDiffers(bench::BenchStage& stage, DrawTarget& target) {
  eng::Director& director = stage.director();
  eng::FrameSignature signature(*target.sdl);
  director.drawFrame(signature);
  stage.frames(60);
  director.drawFrame(signature);
  const std::optional<SDL_Rect> part = target.sdl->limitNextFrameTo(signature.changedArea());
  if (!part) return -1;
  SDL_Renderer* renderer = target.sdl->sdlRenderer();
  SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
  SDL_RenderClear(renderer);
  director.drawFrame();
  target.finish();
  const std::vector<uint8_t> drawn = readPixels(renderer);
  director.drawFrame(*target.sdl);
  target.finish();
  const std::vector<uint8_t> whole = readPixels(renderer);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  if (drawn.size() != whole.size() || part->x + part->w > w || part->y + part->h > h) return -1;
  long count = 0;
  for (int y = part->y; y < part->y + part->h; ++y)
    for (int x = part->x; x < part->x + part->w; ++x) {
      const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
      count += std::memcmp(&drawn[i], &whole[i], 4) != 0 ? 1 : 0;
    }
  return count;
}

// One screen's frame on a target: drawn by the engine and by the minimal loop, in turns of a few
// frames each; the medians of the per-frame times, and the pixels of the two pictures compared.
DrawFigures measureDrawing(DrawTarget& target, bench::BenchScreen which) {
  DrawFigures figures;
  bench::CapturingRenderer capture(*target.sdl);
  bench::BenchStage stage(capture, TARNWOLD_ASSET_DIR, mageSave(), 1, target.screen);
  if (!bench::stageScreen(stage, which)) return figures;
  eng::Director& director = stage.director();
  director.drawFrame();  // texts are rasterised on their first draw
  // The whole frame, every draw of it, as the plain loop is to draw it.
  capture.ops.clear();
  capture.capturing = true;
  director.drawFrame(capture);
  capture.capturing = false;
  SDL_Renderer* renderer = target.sdl->sdlRenderer();
  auto engineFrame = [&] {
    director.drawFrame();
    target.finish();
  };
  auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    long count = a.size() == b.size() ? 0 : long(std::max(a.size(), b.size()) / 4);
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) count += std::memcmp(&a[i], &b[i], 4) != 0 ? 1 : 0;
    return count;
  };
  // The frame drawn whole, then as the engine draws it from then on: where a backdrop holds still it
  // fills its canvas on the next frame and copies it on the ones after. Both must be the same picture.
  director.drawFrame(*target.sdl);
  target.finish();
  std::vector<uint8_t> wholePixels = readPixels(renderer);
  for (int i = 0; i < 3; ++i) engineFrame();
  std::vector<uint8_t> enginePixels = readPixels(renderer);
  bench::MinimalSdlFrame minimal(renderer, target.screen, target.pixelFormat(), capture, director.getTextureCache());
  auto minimalFrame = [&] {
    minimal.draw();
    target.finish();
  };
  minimalFrame();
  std::vector<uint8_t> minimalPixels = readPixels(renderer);
  figures.differentPixels = differing(enginePixels, minimalPixels);
  figures.keptDiffers = differing(wholePixels, enginePixels);

  const double pixels = double(target.screen.width) * double(target.screen.height);
  const int framesPerTurn = pixels > 3e6 ? 4 : pixels > 1e6 ? 6 : 20, turns = 15;
  std::vector<double> engineTimes, minimalTimes;
  for (int turn = 0; turn < turns; ++turn) {
    long long t0 = monotonicNanoseconds();
    for (int i = 0; i < framesPerTurn; ++i) engineFrame();
    long long t1 = monotonicNanoseconds();
    for (int i = 0; i < framesPerTurn; ++i) minimalFrame();
    long long t2 = monotonicNanoseconds();
    engineTimes.push_back(double(t1 - t0) / 1e6 / framesPerTurn);
    minimalTimes.push_back(double(t2 - t1) / 1e6 / framesPerTurn);
  }
  figures.engineMs = median(engineTimes);
  figures.minimalMs = median(minimalTimes);
  figures.partDiffers = partDiffers(stage, target);
  return figures;
}

struct DrawRow {
  std::string driver;
  eng::Size screen;
  const bench::BenchScreenInfo* info;
  DrawFigures figures;
};

// Every screen at every size, on the software renderer and, on a virtual display, the opengl one.
std::vector<DrawRow> measureAllDrawing(int glDisplay) {
  std::vector<DrawRow> rows;
  const eng::Size sizes[] = {eng::Size(540, 960), eng::Size(1080, 1920), eng::Size(1440, 3200)};
  for (const char* driver : {"software", "opengl"}) {
    bool gpu = std::string(driver) != "software";
    if (gpu) {
      if (glDisplay < 0) continue;
      ::setenv("DISPLAY", (":" + std::to_string(glDisplay)).c_str(), 1);
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
    }
    for (eng::Size size : sizes) {
      std::unique_ptr<DrawTarget> target = DrawTarget::create(driver, size);
      for (const bench::BenchScreenInfo& info : bench::kBenchScreens)
        rows.push_back(DrawRow{driver, size, &info, target ? measureDrawing(*target, info.screen) : DrawFigures{}});
    }
    if (gpu) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return rows;
}

// --- the simulator -------------------------------------------------------------------------------------

app::SimulationSettings knightRuns(int runs) {
  app::SimulationSettings settings;
  settings.runs = runs;
  settings.heroType = 1;
  settings.curseId = 0;
  settings.seed = 1;
  settings.start = eng::LocalTime{2026, 3, 4, 10, 0, 0};
  return settings;
}

// Simulated seconds per wall second of --simulate 200 (Knight, no curse) in this process: the median
// of three.
std::optional<double> simulationSpeed() {
  std::vector<double> speeds;
  for (int i = 0; i < 3; ++i) {
    app::BatchResult result;
    std::string error;
    long long t0 = monotonicNanoseconds();
    if (!app::playRuns(knightRuns(200), TARNWOLD_ASSET_DIR, {}, 1, result, error)) return std::nullopt;
    double wall = double(monotonicNanoseconds() - t0) / 1e9;
    speeds.push_back(double(result.frames) * app::Simulator::kFrameSeconds / wall);
  }
  return median(speeds);
}

struct JobsFigure {
  int jobs = 1;
  std::optional<double> seconds;
  bool sameTable = false;
  // The machine's own ceiling for this many processes: one copy of a register-only loop ÷ this many
  // copies side by side, each doing the same work (1.0 N when cores share nothing at all).
  std::optional<double> ceiling;
};

// Integer arithmetic in registers: no memory, no shared state, no system calls. What it loses with
// N copies running is what the machine itself takes away (cores that share a host's execution units,
// a clock that drops with load), not anything a program could avoid.
[[gnu::noinline]] unsigned long spinRegisters(unsigned long iterations) {
  unsigned long a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;
  for (unsigned long i = 0; i < iterations; ++i) {
    a += i;
    b ^= a;
    c += b >> 1;
    d ^= c;
    e += d << 1;
    f ^= e;
    __asm__ volatile("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d), "+r"(e), "+r"(f));
  }
  return a + b + c + d + e + f;
}

// Seconds for `copies` forked processes, each spinning the same count, to all finish.
std::optional<double> spinSideBySide(int copies, unsigned long iterations) {
  std::fflush(nullptr);
  long long t0 = monotonicNanoseconds();
  std::vector<pid_t> children;
  for (int i = 0; i < copies; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(spinRegisters(iterations) == 42 ? 3 : 0);
    if (pid < 0) break;
    children.push_back(pid);
  }
  bool ok = int(children.size()) == copies;
  for (pid_t pid : children) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (!ok) return std::nullopt;
  return double(monotonicNanoseconds() - t0) / 1e9;
}

// The game's own --simulate with --jobs N, timed from outside, in three rounds that each run every
// N in turn (so that a machine's drift falls on all of them); the medians. Each table is compared
// with --jobs 1's.
std::vector<JobsFigure> measureJobs(const fs::path& work, int runs) {
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  std::vector<int> counts;
  for (int jobs : {1, 2, 4, 8})
    if (jobs <= cores) counts.push_back(jobs);
  std::vector<std::vector<double>> times(counts.size()), spins(counts.size());
  std::vector<JobsFigure> figures(counts.size());
  constexpr unsigned long kSpinIterations = 300'000'000;  // about a quarter of a second
  std::string reference;
  for (int round = 0; round < 3; ++round) {
    for (size_t c = 0; c < counts.size(); ++c) {
      const int jobs = counts[c];
      fs::path data = work / "jobs-data", table = work / ("jobs-" + std::to_string(jobs) + ".txt");
      fs::path csv = work / ("jobs-" + std::to_string(jobs) + ".csv");
      fs::create_directories(data);
      long long t0 = monotonicNanoseconds();
      bool ok = runChild({TARNWOLD_APP_PATH, "--simulate", std::to_string(runs), "--hero", "1", "--curse", "0",
                          "--seed", "1", "--time", "2026-03-04T10:00:00", "--data-dir", data.string(), "--csv",
                          csv.string(), "--jobs", std::to_string(jobs)},
                         table.string())
                    .ok;
      if (!ok) return {};
      times[c].push_back(double(monotonicNanoseconds() - t0) / 1e9);
      std::ifstream a(table), b(csv);
      std::string text((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
      text.append((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
      if (jobs == 1 && round == 0) reference = text;
      figures[c].jobs = jobs;
      figures[c].sameTable = (round == 0 || figures[c].sameTable) && !text.empty() && text == reference;
      if (std::optional<double> spin = spinSideBySide(jobs, kSpinIterations)) spins[c].push_back(*spin);
    }
  }
  for (size_t c = 0; c < counts.size(); ++c) {
    figures[c].seconds = median(times[c]);
    if (spins[0].size() == 3 && spins[c].size() == 3) figures[c].ceiling = median(spins[0]) / median(spins[c]);
  }
  return figures;
}

// A virtual X display of our own: Xvfb names its display on a pipe. -1 when Xvfb is not there.
pid_t startXvfb(int& display, const std::string& screen = "1280x1024x24") {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) return -1;
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = startChild({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                          "-nolisten", "tcp"});
  ::close(fds[1]);
  char text[32] = {};
  ssize_t n = pid > 0 ? ::read(fds[0], text, sizeof text - 1) : -1;
  ::close(fds[0]);
  if (n <= 0) {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    return -1;
  }
  display = std::atoi(text);
  return pid;
}

// The CPU time of every thread of a process (the scheduler's own count, in nanoseconds: finer than
// the clock ticks of /proc/PID/stat); -1 when the process is gone.
double cpuSecondsOf(pid_t pid) {
  std::error_code ec;
  fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  double seconds = 0;
  bool any = false;
  for (const fs::directory_entry& task : fs::directory_iterator(tasks, ec)) {
    std::ifstream stat(task.path() / "schedstat");
    long long nanoseconds = 0;
    if (stat >> nanoseconds) {
      seconds += double(nanoseconds) / 1e9;
      any = true;
    }
  }
  return any ? seconds : -1;
}

struct IdleFigure {
  std::optional<double> coreShare;  // the largest of the seeds'
  std::string rendererSeen;
  int seeds = 0;
};

// A screen the game can be left on, reached by a script played in the window (no script: the menu),
// and how long reaching it takes.
struct IdleScreen {
  const char* name;
  const char* script;
  double seconds;
};

const IdleScreen kIdleScreens[] = {
    {"main menu", "", 0},
    {"hub", "key Return\nwait 1.2\n", 1.2},
    {"shop open", "key Return\nwait 1.2\ntap 0.5 0.604\nwait 1.5\n", 2.7},
    {"curse panel open", "key Return\nwait 1.2\ntap 0.2 0.458\nwait 1.5\n", 2.7},
    {"achievements open", "key Return\nwait 1.2\ntap 0.8 0.458\nwait 1.5\n", 2.7},
    {"settings open", "tap 0.05 0.425\nwait 1.5\n", 1.5},
    {"pause", "key Return\nwait 1.2\nkey Return\nwait 1.5\nkey P\nwait 1.2\n", 3.9},
    // Given up from the pause panel; the fall's effects have played out when it is measured.
    {"game over", "key Return\nwait 1.2\nkey Return\nwait 1.5\nkey P\nwait 1.2\ntap 0.64 0.45\nwait 3\n", 6.9},
};
// Side by side, one window each. On 3 and 10 a coin lies on an island in view of the pause and
// game-over panels, on 42 one shows above the pause panel's edge.
const long kIdleSeeds[] = {1, 3, 7, 10, 42};

// The game in windows on the display, one per seed side by side, each left on the screen: their CPU
// time over two seconds once the screen has settled.
IdleFigure measureIdle(int display, const std::string& driver, const IdleScreen& screen, const fs::path& work,
                       const std::vector<long>& seeds) {
  IdleFigure figure;
  struct Child {
    pid_t pid;
    fs::path log;
  };
  std::vector<Child> children;
  for (long seed : seeds) {
    std::string tag = driver + "-" + std::to_string(&screen - kIdleScreens) + "-" + std::to_string(seed);
    fs::path data = work / ("idle-" + tag), log = work / ("idle-" + tag + ".log"), script = work / ("idle-" + tag + ".txt");
    fs::create_directories(data);
    std::vector<std::string> args = {TARNWOLD_APP_PATH, "--data-dir", data.string(), "--log", log.string(),
                                     "--seed", std::to_string(seed), "--time", "2026-12-23T10:00:00"};
    if (*screen.script) {
      // The game ends with its script: a long wait keeps it on the screen until it is stopped.
      std::ofstream(script) << screen.script << "wait 600\n";
      args.insert(args.end(), {"--script", script.string()});
    }
    pid_t pid = startChild(args, {"DISPLAY=:" + std::to_string(display), "SDL_VIDEODRIVER=x11",
                                  "SDL_RENDER_DRIVER=" + driver, "SDL_AUDIODRIVER=dummy"});
    if (pid > 0) children.push_back(Child{pid, log});
  }
  ::usleep(useconds_t((2.0 + screen.seconds) * 1e6));
  std::vector<double> c0;
  for (const Child& c : children) c0.push_back(cpuSecondsOf(c.pid));
  long long t0 = monotonicNanoseconds();
  ::usleep(2000000);
  double seconds = double(monotonicNanoseconds() - t0) / 1e9;
  for (size_t i = 0; i < children.size(); ++i) {
    double c1 = cpuSecondsOf(children[i].pid);
    if (c0[i] >= 0 && c1 >= c0[i]) {
      figure.coreShare = std::max(figure.coreShare.value_or(0), (c1 - c0[i]) / seconds);
      ++figure.seeds;
    }
  }
  for (const Child& c : children) {
    ::kill(c.pid, SIGTERM);
    ::waitpid(c.pid, nullptr, 0);
    std::ifstream lines(c.log);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("Drawing with SDL's ", 0) == 0) figure.rendererSeen = line.substr(19, line.find(' ', 19) - 19);
  }
  return figure;
}

std::optional<long long> callgrindInstructions(const fs::path& work) {
  if (::access("/usr/bin/valgrind", X_OK) != 0) return std::nullopt;
  fs::path out = work / "callgrind.out";
  ChildResult run = runChild({"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.string(),
                              "--collect-atstart=no", "--toggle-collect=tarnwold_ten_simulated_seconds",
                              TARNWOLD_PROBE_PATH, "callgrind"});
  if (!run.ok) return std::nullopt;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) return std::stoll(line.substr(line.find(':') + 1));
  return std::nullopt;
}

// --- the table ----------------------------------------------------------------------------------

std::string cell(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

struct Row {
  std::string figure, measured, reference, ratio, goal;
};

void printTable(const std::vector<Row>& rows) {
  const Row header{"figure", "measured", "reference", "ratio", "goal"};
  size_t w[5] = {0, 0, 0, 0, 0};
  auto widen = [&w](const Row& r) {
    w[0] = std::max(w[0], r.figure.size());
    w[1] = std::max(w[1], r.measured.size());
    w[2] = std::max(w[2], r.reference.size());
    w[3] = std::max(w[3], r.ratio.size());
    w[4] = std::max(w[4], r.goal.size());
  };
  widen(header);
  for (const Row& r : rows) widen(r);
  auto print = [&w](const Row& r) {
    std::printf("%-*s  %*s  %-*s  %*s  %s\n", int(w[0]), r.figure.c_str(), int(w[1]), r.measured.c_str(), int(w[2]),
                r.reference.c_str(), int(w[3]), r.ratio.c_str(), r.goal.c_str());
  };
  print(header);
  print(Row{std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'), std::string(w[3], '-'),
            std::string(w[4], '-')});
  for (const Row& r : rows) print(r);
}

}  // namespace

int main(int argc, char** argv) {
  // --only=updates|drawing|simulator|idle|processes: one part of the table (the rest stays n/a).
  std::string only;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--only=", 7) == 0) {
      only = argv[i] + 7;
      for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  auto wanted = [&only](const char* part) { return only.empty() || only == part; };
  benchmark::Initialize(&argc, argv);
  Collector collector;
  if (wanted("updates")) {
    benchmark::RegisterBenchmark("update", busiestFrameUpdate)->Args({0, 0})->Args({1, 0})->Args({0, 1})->UseManualTime()->Iterations(200)->Repetitions(3);
    std::fprintf(stderr, "bench: updates...\n");
    benchmark::RunSpecifiedBenchmarks(&collector);
  }
  std::vector<DrawRow> drawn;
  if (wanted("drawing")) {
    std::fprintf(stderr, "bench: drawing every screen, engine and minimal SDL loop in turns...\n");
    int glDisplay = -1;
    pid_t glXvfb = startXvfb(glDisplay, "1600x3300x24");
    drawn = measureAllDrawing(glXvfb > 0 ? glDisplay : -1);
    if (glXvfb > 0) {
      ::kill(glXvfb, SIGTERM);
      ::waitpid(glXvfb, nullptr, 0);
    }
  }
  fs::path work = fs::temp_directory_path() / ("tarnwold-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  constexpr int kJobsRuns = 2000;
  std::optional<double> speed;
  std::vector<JobsFigure> jobs;
  if (wanted("simulator")) {
    std::fprintf(stderr, "bench: the simulator...\n");
    speed = simulationSpeed();
    jobs = measureJobs(work, kJobsRuns);
  }
  struct IdleRow {
    std::string driver;
    const IdleScreen* screen;
    IdleFigure figure;
  };
  std::vector<IdleRow> idle;
  StartupFigures windowStartup;
  pid_t xvfb = 0;
  if (wanted("idle")) {
    std::fprintf(stderr, "bench: idle screens in windows under Xvfb...\n");
    int display = 0;
    xvfb = startXvfb(display);
    const std::vector<long> allSeeds(std::begin(kIdleSeeds), std::end(kIdleSeeds));
    for (const char* driver : {"software", "opengl"})
      for (const IdleScreen& screen : kIdleScreens)
        idle.push_back(IdleRow{driver, &screen,
                               xvfb > 0 ? measureIdle(display, driver, screen, work, allSeeds) : IdleFigure{}});
    if (xvfb > 0) windowStartup = measureWindowStartup(display, work);
    if (xvfb > 0) {
      ::kill(xvfb, SIGTERM);
      ::waitpid(xvfb, nullptr, 0);
    }
  }
  StartupFigures startup;
  std::optional<long> memoryHeadless, memoryDrawn, baseline;
  // The simulator's peak memory as the number of runs grows: each run's result is streamed out.
  std::vector<std::pair<int, std::optional<long>>> simulatorPeaks = {{200, std::nullopt}, {20000, std::nullopt}};
  std::optional<long long> instructions;
  if (wanted("processes")) {
    std::fprintf(stderr, "bench: start-up, memory and instruction count in child processes...\n");
    startup = measureStartup(work);
    if (!windowStartup.startupMs) {
      // Without the idle windows' display (--only=processes), the windowed start gets one of its own.
      int display = 0;
      pid_t startupXvfb = startXvfb(display);
      if (startupXvfb > 0) {
        windowStartup = measureWindowStartup(display, work);
        ::kill(startupXvfb, SIGTERM);
        ::waitpid(startupXvfb, nullptr, 0);
      }
    }
    fs::path simData = work / "simulate-data", rss = work / "peak-rss.txt";
    fs::create_directories(simData);
    auto peakOf = [&rss](const std::vector<std::string>& args) -> std::optional<long> {
      if (!runChild(args).ok) return std::nullopt;
      std::ifstream in(rss);
      long kilobytes = 0;
      if (!(in >> kilobytes) || kilobytes <= 0) return std::nullopt;
      return kilobytes;
    };
    memoryHeadless = peakOf({TARNWOLD_PROBE_PATH, "simulate", rss.string(), "10", simData.string()});
    for (auto& [runs, peak] : simulatorPeaks)
      peak = peakOf({TARNWOLD_PROBE_PATH, "simulate", rss.string(), std::to_string(runs), simData.string()});
    memoryDrawn = peakOf({TARNWOLD_PROBE_PATH, "memory-drawn", rss.string(), "10"});
    baseline = peakOf({TARNWOLD_PROBE_PATH, "sdl-baseline", rss.string()});
    instructions = callgrindInstructions(work);
  }
  std::error_code ec;
  fs::remove_all(work, ec);

  std::vector<Row> rows;
  const std::string na = "n/a";
  {
    Row r{"simulation speed, --simulate 200 (Knight, no curse), 1 core", na, "real time 1x", na, ">= 40000x"};
    if (speed) {
      r.measured = cell("%.0fx", *speed);
      r.ratio = cell("%.0f", *speed);
    }
    rows.push_back(r);
  }
  std::optional<double> alone;
  for (const JobsFigure& j : jobs) {
    if (j.jobs == 1) {
      alone = j.seconds;
      continue;
    }
    Row r{"--simulate " + std::to_string(kJobsRuns) + " --jobs " + std::to_string(j.jobs) + ", speed-up (3 rounds)", na, na, na,
          ">= " + cell("%.1f", 0.8 * j.jobs) + " (0.8 x N)"};
    if (alone && j.seconds) {
      r.measured = cell("%.2fx", *alone / *j.seconds);
      r.reference = "--jobs 1 " + cell("%.2f s", *alone);
      r.ratio = cell("%.2f N", *alone / *j.seconds / j.jobs);
    }
    rows.push_back(r);
  }
  for (const JobsFigure& j : jobs) {
    if (j.jobs == 1) continue;
    Row r{"the machine's ceiling: " + std::to_string(j.jobs) + " copies of a register-only loop ÷ 1 copy", na,
          "1 copy, same rounds", na, "- (a control)"};
    if (j.ceiling) {
      r.measured = cell("%.2fx", *j.ceiling * j.jobs);
      r.ratio = cell("%.2f N", *j.ceiling);
    }
    rows.push_back(r);
  }
  {
    Row r{"that table (and CSV) for seed 1, --jobs N against --jobs 1", na, "--jobs 1", "-", "byte-identical"};
    if (jobs.size() > 1) {
      bool same = std::all_of(jobs.begin(), jobs.end(), [](const JobsFigure& j) { return j.sameTable; });
      r.measured = same ? "identical" : "DIFFERENT";
      r.reference = "--jobs 1, up to --jobs " + std::to_string(jobs.back().jobs);
    }
    rows.push_back(r);
  }
  struct UpdateRow {
    const char* name;
    const char* figure;
  };
  for (UpdateRow u : {UpdateRow{"update/0/0", "update of the busiest run frame (CPU, SDL text measuring)"},
                      UpdateRow{"update/1/0", "update, each of the 10 busy frames after it (CPU, SDL)"},
                      UpdateRow{"update/0/1", "update of the busiest run frame (CPU, headless measuring)"}}) {
    Row r{u.figure, na, "frame 16667 us", na, "< 50 us"};
    if (auto sec = collector.secondsPerIteration(u.name)) {
      r.measured = cell("%.1f us", *sec * 1e6);
      r.ratio = cell("%.2f %%", *sec * 1e6 / kFrameBudgetMicroseconds * 100);
    }
    rows.push_back(r);
  }
  for (const DrawRow& d : drawn) {
    const bool phone = d.screen.width == 1440 && d.driver == "software";
    Row r{std::string(d.info->name) + ", SDL " + d.driver + " " + cell("%.0f", d.screen.width) + "x" +
              cell("%.0f", d.screen.height),
          na, na, na, phone ? "<= 1.10, < 16.7 ms" : "<= 1.10"};
    const DrawFigures& f = d.figures;
    if (f.engineMs) r.measured = cell("%.3f ms", *f.engineMs);
    if (f.minimalMs) r.reference = "minimal SDL loop " + cell("%.3f ms", *f.minimalMs);
    if (f.engineMs && f.minimalMs) r.ratio = cell("%.3f", *f.engineMs / *f.minimalMs);
    if (f.differentPixels > 0) r.goal += " (pictures differ in " + std::to_string(f.differentPixels) + " px)";
    if (f.differentPixels == 0 && f.keptDiffers == 0 && f.partDiffers <= 0) r.goal += ", same pixels";
    if (f.keptDiffers > 0) r.goal += " (kept backdrop: " + std::to_string(f.keptDiffers) + " px not as drawn whole)";
    if (f.partDiffers > 0) r.goal += " (drawn in part: " + std::to_string(f.partDiffers) + " px not as drawn whole)";
    rows.push_back(r);
  }
  for (const auto& [driver, screen, figure] : idle) {
    Row r{std::string("idle in a window, Xvfb, SDL ") + driver + ": " + screen->name, na, "one core 100 %", na,
          "< 1 %"};
    if (figure.coreShare) {
      r.measured = cell("%.2f %%", *figure.coreShare * 100);
      r.reference = "one core 100 % (worst of " + std::to_string(figure.seeds) + " seeds)";
      r.ratio = cell("%.4f", *figure.coreShare);
      if (figure.rendererSeen != driver) r.goal += " (drew with " + (figure.rendererSeen.empty() ? "?" : figure.rendererSeen) + ")";
    } else if (xvfb <= 0) {
      r.reference = "Xvfb not available";
    }
    rows.push_back(r);
  }
  {
    Row r{"start-up to first frame presented (headless, software, saved game)", na, na, na, "<= 1.10"};
    if (startup.startupMs) r.measured = cell("%.1f ms", *startup.startupMs);
    if (startup.plainMs)
      r.reference = "plain SDL program, same set-up and frame (" + std::to_string(startup.images) + " images, " +
                    std::to_string(startup.texts) + " texts) " + cell("%.1f ms", *startup.plainMs);
    if (startup.startupMs && startup.plainMs) r.ratio = cell("%.2f", *startup.startupMs / *startup.plainMs);
    rows.push_back(r);
  }
  {
    Row r{"start-up to first frame presented (window on Xvfb, software, saved game)", na, na, na, "<= 1.15"};
    if (windowStartup.startupMs) r.measured = cell("%.1f ms", *windowStartup.startupMs);
    if (windowStartup.plainMs) r.reference = "trivial SDL window program " + cell("%.1f ms", *windowStartup.plainMs);
    if (windowStartup.startupMs && windowStartup.plainMs)
      r.ratio = cell("%.2f", *windowStartup.startupMs / *windowStartup.plainMs);
    rows.push_back(r);
  }
  {
    Row r{"  the same start, against the trivial program as SDL opens a window by default", na, na, na, "(for scale)"};
    if (windowStartup.startupMs) r.measured = cell("%.1f ms", *windowStartup.startupMs);
    if (windowStartup.sdlDefaultsMs)
      r.reference = "trivial program, compose table read " + cell("%.1f ms", *windowStartup.sdlDefaultsMs);
    if (windowStartup.startupMs && windowStartup.sdlDefaultsMs)
      r.ratio = cell("%.2f", *windowStartup.startupMs / *windowStartup.sdlDefaultsMs);
    rows.push_back(r);
  }
  auto megabytes = [](long kilobytes) { return cell("%.1f MB", double(kilobytes) / 1024); };
  {
    Row r{"peak RSS, 10 runs in one process (--simulate 10)", na, na, na, "< 64 MB"};
    if (memoryHeadless) r.measured = megabytes(*memoryHeadless);
    if (baseline) r.reference = "SDL + software renderer alone " + megabytes(*baseline);
    if (memoryHeadless && baseline) r.ratio = cell("%.2f", double(*memoryHeadless) / double(*baseline));
    rows.push_back(r);
    if (simulatorPeaks.size() == 2) {
      const auto& [fewRuns, few] = simulatorPeaks[0];
      const auto& [manyRuns, many] = simulatorPeaks[1];
      Row m{"peak RSS, --simulate " + std::to_string(manyRuns) + " (one process)", na, na, na, "<= 1.10"};
      if (many) m.measured = megabytes(*many);
      if (few) m.reference = "--simulate " + std::to_string(fewRuns) + " " + megabytes(*few);
      if (many && few) m.ratio = cell("%.3f", double(*many) / double(*few));
      rows.push_back(m);
    }
    Row d{"peak RSS, 10 runs drawn with SDL (every 10th frame)", na, r.reference, na, "< 64 MB"};
    if (memoryDrawn) d.measured = megabytes(*memoryDrawn);
    if (memoryDrawn && baseline) d.ratio = cell("%.2f", double(*memoryDrawn) / double(*baseline));
    rows.push_back(d);
  }
  {
    Row r{"instructions, 10 simulated s of a run (callgrind)", na, "per frame", "-", "(for comparing changes)"};
    if (instructions) {
      r.measured = cell("%.0f", double(*instructions));
      r.reference = "per frame " + cell("%.0f", double(*instructions) / 600);
    } else {
      r.reference = "valgrind not available";
    }
    rows.push_back(r);
  }
  printTable(rows);
  return 0;
}
