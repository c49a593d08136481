// ./bench: every figure of the game's performance, each beside its reference, in one table.
// In-process figures run as Google Benchmark benchmarks; start-up and memory run in child processes
// (tarnwold_probe, the game itself) so that they count from a process's beginning. Nothing here
// judges a figure: the goals are printed beside them.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Simulator.h"
#include "bench/BusyRun.h"
#include "bench/FrameCapture.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/services/StreamLog.h"
#include "game/shell/StoreKeys.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr double kFrameBudgetMicroseconds = 1e6 / 60;
constexpr int kSimulatedRunsPerHero = 20;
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

// Whole runs of all three heroes, played by the greedy bot through the real scenes, nothing drawn.
void simulationSpeed(benchmark::State& state) {
  double simulated = 0;
  eng::StreamLog log(false);
  for (auto _ : state) {
    for (int hero = 1; hero <= 3; ++hero) {
      app::SimulationSettings settings;
      settings.runs = kSimulatedRunsPerHero;
      settings.heroType = hero;
      settings.curseId = 0;
      settings.seed = hero;
      settings.start = eng::LocalTime{2026, 3, 4, 10, 0, 0};
      app::Simulator simulator(settings, TARNWOLD_ASSET_DIR, {}, log);
      std::string error;
      if (!simulator.start() || !simulator.playAll(error)) {
        state.SkipWithError("the simulation did not finish");
        return;
      }
      simulated += simulator.simulatedSeconds();
    }
  }
  state.counters["simulated_seconds"] = simulated;
}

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

// The busy frame on SDL's software renderer, drawn by the engine and by a plain SDL loop.
struct DrawFixture {
  eng::StreamLog log{false};
  std::unique_ptr<eng::SdlRenderer> sdl;
  std::unique_ptr<bench::CapturingRenderer> capture;
  std::unique_ptr<bench::BenchStage> stage;
  std::unique_ptr<bench::PlainSdlFrame> plain;
  uint32_t engineDrawCalls = 0;

  bool build() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    sdl = eng::SdlRenderer::createOffscreen(eng::Size(bench::kScreenWidth, bench::kScreenHeight), &log);
    if (!sdl) return false;
    capture = std::make_unique<bench::CapturingRenderer>(*sdl);
    stage = std::make_unique<bench::BenchStage>(*capture, TARNWOLD_ASSET_DIR, mageSave(), 1);
    bench::BusyRun busy(*stage);
    if (!busy.build()) return false;
    stage->frames(3);  // the kill, the row built, the fire ball burning, the texts in the air
    eng::Director& director = stage->director();
    director.drawFrame();  // texts are rasterised on their first draw
    capture->ops.clear();
    capture->capturing = true;
    director.drawFrame();
    capture->capturing = false;
    engineDrawCalls = sdl->drawCallsThisFrame;
    plain = std::make_unique<bench::PlainSdlFrame>(sdl->sdlRenderer(), eng::Size(bench::kScreenWidth, bench::kScreenHeight),
                                                   *capture, director.getTextureCache());
    plain->draw();
    return true;
  }
};

DrawFixture& drawFixture() {
  static DrawFixture fixture;
  static bool built = fixture.build();
  if (!built) fixture.plain.reset();
  return fixture;
}

void drawEngine(benchmark::State& state) {
  DrawFixture& f = drawFixture();
  if (!f.plain) {
    state.SkipWithError("the draw fixture could not be built");
    return;
  }
  for (auto _ : state) f.stage->director().drawFrame();
  state.counters["draw_calls"] = f.engineDrawCalls;
}

void drawPlain(benchmark::State& state) {
  DrawFixture& f = drawFixture();
  if (!f.plain) {
    state.SkipWithError("the draw fixture could not be built");
    return;
  }
  for (auto _ : state) f.plain->draw();
  state.counters["draw_calls"] = double(f.plain->quadCount());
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

ChildResult runChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ChildResult result;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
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
  std::optional<double> startupMs, decodeMs;
  size_t images = 0;
};

// Each measured ten times, the two alternating; the medians.
StartupFigures measureStartup(const fs::path& work) {
  StartupFigures figures;
  std::vector<double> startups, decodes;
  fs::path list = work / "first-screen-images.txt", out = work / "elapsed.txt";
  for (int i = 0; i < 10; ++i) {
    fs::path data = work / ("startup-data-" + std::to_string(i));
    long long t0 = monotonicNanoseconds();
    if (!runChild({TARNWOLD_PROBE_PATH, "startup", std::to_string(t0), out.string(), list.string(), data.string()}).ok)
      return figures;
    if (auto ms = readMilliseconds(out)) startups.push_back(*ms);
    t0 = monotonicNanoseconds();
    if (!runChild({TARNWOLD_PROBE_PATH, "decode", std::to_string(t0), out.string(), list.string()}).ok) return figures;
    if (auto ms = readMilliseconds(out)) decodes.push_back(*ms);
  }
  std::ifstream names(list);
  for (std::string line; std::getline(names, line);) figures.images += line.empty() ? 0 : 1;
  if (!startups.empty()) figures.startupMs = median(startups);
  if (!decodes.empty()) figures.decodeMs = median(decodes);
  return figures;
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
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("simulation", simulationSpeed)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("update", busiestFrameUpdate)->Args({0, 0})->Args({1, 0})->Args({0, 1})->UseManualTime()->Iterations(200)->Repetitions(3);
  benchmark::RegisterBenchmark("draw_engine", drawEngine)->MinTime(0.5)->Repetitions(3);
  benchmark::RegisterBenchmark("draw_plain", drawPlain)->MinTime(0.5)->Repetitions(3);
  std::fprintf(stderr, "bench: in-process benchmarks...\n");
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  fs::path work = fs::temp_directory_path() / ("tarnwold-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::fprintf(stderr, "bench: start-up, memory and instruction count in child processes...\n");
  StartupFigures startup = measureStartup(work);
  fs::path simData = work / "simulate-data", rss = work / "peak-rss.txt";
  fs::create_directories(simData);
  auto peakOf = [&rss](const std::vector<std::string>& args) -> std::optional<long> {
    if (!runChild(args).ok) return std::nullopt;
    std::ifstream in(rss);
    long kilobytes = 0;
    if (!(in >> kilobytes) || kilobytes <= 0) return std::nullopt;
    return kilobytes;
  };
  std::optional<long> memoryHeadless = peakOf({TARNWOLD_PROBE_PATH, "simulate", rss.string(), "10", simData.string()});
  std::optional<long> memoryDrawn = peakOf({TARNWOLD_PROBE_PATH, "memory-drawn", rss.string(), "10"});
  std::optional<long> baseline = peakOf({TARNWOLD_PROBE_PATH, "sdl-baseline", rss.string()});
  std::optional<long long> instructions = callgrindInstructions(work);
  std::error_code ec;
  fs::remove_all(work, ec);

  std::vector<Row> rows;
  const std::string na = "n/a";
  {
    Row r{"simulation speed (simulated s per wall s, 1 core)", na, "real time 1x", na, ">= 5000x"};
    auto it = collector.results.find("simulation");
    if (it != collector.results.end() && !it->second.empty()) {
      std::vector<double> speeds;
      for (const auto& run : it->second)
        speeds.push_back(run.counters.at("simulated_seconds").value / run.real_accumulated_time);
      double speed = median(speeds);
      r.measured = cell("%.0fx", speed);
      r.ratio = cell("%.0f", speed);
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
    if (auto s = collector.secondsPerIteration(u.name)) {
      r.measured = cell("%.1f us", *s * 1e6);
      r.ratio = cell("%.2f %%", *s * 1e6 / kFrameBudgetMicroseconds * 100);
    }
    rows.push_back(r);
  }
  {
    Row r{"drawing that frame, SDL software 540x960", na, na, na, "<= 1.10"};
    auto engine = collector.secondsPerIteration("draw_engine"), plain = collector.secondsPerIteration("draw_plain");
    if (engine) r.measured = cell("%.3f ms", *engine * 1e3);
    if (plain) r.reference = "plain SDL loop " + cell("%.3f ms", *plain * 1e3);
    if (engine && plain) r.ratio = cell("%.3f", *engine / *plain);
    rows.push_back(r);
  }
  {
    Row r{"start-up to first frame drawn (headless, software)", na, na, na, "< 150 ms"};
    if (startup.startupMs) r.measured = cell("%.1f ms", *startup.startupMs);
    if (startup.decodeMs)
      r.reference = "decoding its " + std::to_string(startup.images) + " images " + cell("%.1f ms", *startup.decodeMs);
    if (startup.startupMs && startup.decodeMs) r.ratio = cell("%.2f", *startup.startupMs / *startup.decodeMs);
    rows.push_back(r);
  }
  auto megabytes = [](long kilobytes) { return cell("%.1f MB", double(kilobytes) / 1024); };
  {
    Row r{"peak RSS, 10 runs in one process (--simulate 10)", na, na, na, "< 64 MB"};
    if (memoryHeadless) r.measured = megabytes(*memoryHeadless);
    if (baseline) r.reference = "SDL + software renderer alone " + megabytes(*baseline);
    if (memoryHeadless && baseline) r.ratio = cell("%.2f", double(*memoryHeadless) / double(*baseline));
    rows.push_back(r);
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
