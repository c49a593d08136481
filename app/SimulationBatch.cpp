/*
 * Plays a batch of simulated games, in this process or in forked workers, and folds their outcomes
 * into one result. playRuns first settles the shared modifier and the seeds, then playOne makes
 * one outcome per run; workers send theirs back through pipes as encoded bytes. Outcomes can
 * finish in any order, so they are parked until every earlier run is in, and only then reach the
 * tally, the save fold and the log.
 */
#include "app/SimulationBatch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/services/RecordingLog.h"
#include "game/run/GameScene.h"
#include "game/shell/StoreKeys.h"

#if !defined(__EMSCRIPTEN__)
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
// Without this macro playRuns plays every run in its own process, whatever number of jobs is asked
// for.
#define TARNWOLD_SIMULATION_WORKERS 1
#endif

namespace app {

namespace {

// Game time, not clock time: settleModifier turns it into a number of frames to step before it
// gives up.
constexpr double kMaxSecondsToFirstRun = 120;

// The headless renderer, reading each image's size once for all the runs a process plays.
class SizeCachingRenderer : public eng::HeadlessRenderer {
 public:
  // A failed read is cached as well, so an unreadable picture is tried once per process; out is
  // then left untouched.
  bool loadImage(const std::string& path, eng::ImageInfo& out) override {
    auto it = sizes_.find(path);
    if (it == sizes_.end()) {
      eng::ImageInfo info;
      bool readable = HeadlessRenderer::loadImage(path, info);
      it = sizes_.emplace(path, std::make_pair(readable, info)).first;
    }
    if (!it->second.first) return false;
    out = it->second.second;
    return true;
  }

 private:
  // Forked workers each start with a copy of what the parent had read by then, and add to it on
  // their own.
  std::unordered_map<std::string, std::pair<bool, eng::ImageInfo>> sizes_;
};

// When ok is false, only error and logLines are filled in; the rest keeps its defaults.
struct RunOutcome {
  bool ok = false;
  SimulatedRun run;
  SaveValues save;
  std::vector<std::string> logLines;
  int missedHops = 0;
  uint64_t frames = 0;
  std::string error;
};

// Each run gets a fresh Simulator and log, so only the renderer is shared between runs. The index
// serves just the error text, counted from 1 there: index 4 reports "run 5: ...".
RunOutcome playOne(const SimulationSettings& settings, int index, long seed, const std::string& assetDir,
                   const SaveValues& save, eng::Renderer& renderer) {
  SimulationSettings one = settings;
  one.runs = 1;
  one.seed = seed;
  eng::RecordingLog log;
  RunOutcome outcome;
  {
    Simulator simulator(one, assetDir, save, log, &renderer);
    simulator.director().setFramesDrawn(false);  // the renderer only reads pictures' sizes: nothing is drawn
    std::string error;
    if (!simulator.start()) {
      outcome.error = "the game could not start";
    } else if (!simulator.playAll(error)) {
      outcome.error = "run " + std::to_string(index + 1) + ": " + error;
    } else {
      simulator.finishLastRun();
      outcome.ok = true;
      outcome.run = simulator.runs().front();
      outcome.save = simulator.save();
      outcome.missedHops = simulator.bot().missedHops();
      outcome.frames = simulator.frames();
    }
  }
  // Taken after the block above has destroyed the simulator, so that lines logged during its
  // teardown are included.
  outcome.logLines = log.lines();
  return outcome;
}

// The modifier the hub settles for the day, as a game seeded with `settings.seed` finds it when its
// first run starts.
std::optional<int> settleModifier(const SimulationSettings& settings, const std::string& assetDir,
                                  const SaveValues& save, eng::Renderer& renderer, std::string& error) {
  SimulationSettings first = settings;
  first.runs = 1;
  eng::RecordingLog log;
  Simulator simulator(first, assetDir, save, log, &renderer);
  simulator.director().setFramesDrawn(false);
  if (!simulator.start()) {
    error = "the game could not start";
    return std::nullopt;
  }
  const auto limit = static_cast<uint64_t>(kMaxSecondsToFirstRun / Simulator::kFrameSeconds);
  for (uint64_t frame = 0; frame < limit; ++frame) {
    eng::Scene* scene = simulator.director().getRunningScene();
    // A run counts as started once the first child of the running scene is a GameScene.
    if (scene && !scene->getChildren().empty() && dynamic_cast<game::GameScene*>(scene->getChildren().front())) {
      auto it = simulator.save().find(game::storeKey(game::StoreKey::CurseID));
      // A save without the key settles on modifier 0, which is a valid answer and distinct from
      // the nullopt of a failure.
      return it == simulator.save().end() ? 0 : it->second;
    }
    simulator.step();
  }
  error = "the game got stuck: no run started";
  return std::nullopt;
}

// --- one run's outcome as bytes, for a worker's pipe ---------------------------------------------

class Writer {
 public:
  template <class T>
  void put(const T& value) {
    // Values go out as raw bytes in this machine's layout, which only the same program can read
    // back. Strings need the other overload, since their own bytes hold pointers.
    static_assert(std::is_trivially_copyable_v<T>);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void put(const std::string& text) {
    // The length comes first, so "abc" takes 7 bytes and an empty string 4.
    put(static_cast<uint32_t>(text.size()));
    bytes += text;
  }
  std::string bytes;
};

// Takes values off the front in the order Writer put them. Each get checks the bytes left before
// it copies, so a short frame gives false rather than a read past its end. The viewed bytes must
// outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  template <class T>
  bool get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (bytes_.size() < sizeof value) return false;
    std::memcpy(&value, bytes_.data(), sizeof value);
    bytes_.remove_prefix(sizeof value);
    return true;
  }
  bool get(std::string& text) {
    uint32_t size = 0;
    if (!get(size) || bytes_.size() < size) return false;
    text.assign(bytes_.data(), size);
    bytes_.remove_prefix(size);
    return true;
  }
  bool atEnd() const { return bytes_.empty(); }

 private:
  std::string_view bytes_;
};

// The order and width of these fields are a contract with decode: a change here needs the same
// change there.
std::string encode(int index, const RunOutcome& o) {
  Writer w;
  w.put(static_cast<int32_t>(index));
  w.put(static_cast<uint8_t>(o.ok));
  w.put(o.run);  // plain numbers, read back by the same program
  w.put(static_cast<int32_t>(o.missedHops));
  w.put(o.frames);
  w.put(o.error);
  w.put(static_cast<uint32_t>(o.save.size()));
  for (const auto& [key, value] : o.save) {
    w.put(key);
    w.put(value);
  }
  w.put(static_cast<uint32_t>(o.logLines.size()));
  for (const std::string& line : o.logLines) w.put(line);
  return w.bytes;
}

// Expects a fresh outcome, because save entries and log lines are added to what it holds. On false
// the outcome may be partly filled and must be dropped.
bool decode(std::string_view bytes, int& index, RunOutcome& o) {
  Reader r(bytes);
  int32_t at = 0, missed = 0;
  uint8_t ok = 0;
  uint32_t count = 0;
  if (!r.get(at) || !r.get(ok) || !r.get(o.run) || !r.get(missed) || !r.get(o.frames) || !r.get(o.error) ||
      !r.get(count))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key;
    int32_t value = 0;
    if (!r.get(key) || !r.get(value)) return false;
    o.save[key] = value;
  }
  if (!r.get(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string line;
    if (!r.get(line)) return false;
    o.logLines.push_back(std::move(line));
  }
  index = at;
  o.ok = ok != 0;
  o.missedHops = missed;
  // Bytes left over mean the two sides disagree on the layout, so such a frame is rejected too.
  return r.atEnd();
}

#ifdef TARNWOLD_SIMULATION_WORKERS

// A pipe may take only part of a large buffer, so writing resumes from done until all of it is
// through.
bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A worker: takes the next run that nobody has taken until none is left, and sends each outcome as
// a length-prefixed frame.
[[noreturn]] void workerLoop(std::atomic<int>& nextRun, const SimulationSettings& settings,
                             const std::vector<long>& seeds, const std::string& assetDir, const SaveValues& save,
                             eng::Renderer& renderer, int fd) {
  // fetch_add returns the value before the increment, so no two workers get the same index. With 3
  // runs and 2 workers, 0 to 2 are played and the workers stop on 3 and 4.
  for (int index = nextRun.fetch_add(1); index < settings.runs; index = nextRun.fetch_add(1)) {
    std::string frame = encode(index, playOne(settings, index, seeds[size_t(index)], assetDir, save, renderer));
    auto size = static_cast<uint32_t>(frame.size());
    // Exit status 1 is how the parent learns that an outcome was lost.
    if (!writeAll(fd, std::string(reinterpret_cast<const char*>(&size), sizeof size) + frame)) ::_exit(1);
  }
  ::close(fd);
  ::_exit(0);  // nothing of the parent's is flushed or torn down twice
}

// Forks up to `jobs` workers, gathers their frames in one poll loop and calls deliver in the order
// runs finish. Because workers pull indices from a shared counter, fewer of them than asked for
// still play every run.
bool playOnWorkers(const SimulationSettings& settings, const std::vector<long>& seeds, const std::string& assetDir,
                   const SaveValues& save, eng::Renderer& renderer, int jobs,
                   const std::function<void(int, RunOutcome&&)>& deliver, std::string& error) {
  // Ordinary memory becomes private to each process at the fork, so the counter needs a shared
  // mapping made beforehand.
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    error = std::string("cannot share the runs between processes: ") + std::strerror(errno);
    return false;
  }
  auto* nextRun = new (shared) std::atomic<int>(0);
  // Text still buffered at the fork would be copied into each child and could be printed twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);

  struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::string pending;
  };
  std::vector<Worker> workers;
  for (int j = 0; j < jobs; ++j) {
    int fds[2];
    if (::pipe(fds) != 0) break;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      // The read ends of earlier workers are inherited; closing them leaves the parent as their
      // only reader.
      for (const Worker& w : workers) ::close(w.fd);
      ::signal(SIGPIPE, SIG_DFL);
      workerLoop(*nextRun, settings, seeds, assetDir, save, renderer, fds[1]);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      break;
    }
    workers.push_back(Worker{pid, fds[0], {}});
  }

  // Every outcome, as the workers finish them.
  std::vector<bool> received(size_t(settings.runs), false);
  bool garbled = false;
  size_t open = workers.size();
  while (open > 0) {
    // Rebuilt on each pass, as finished workers drop out. owners[i] is the worker behind
    // watched[i]; the pointers hold because workers no longer grows.
    std::vector<pollfd> watched;
    std::vector<Worker*> owners;
    for (Worker& w : workers)
      if (w.fd >= 0) {
        watched.push_back(pollfd{w.fd, POLLIN, 0});
        owners.push_back(&w);
      }
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = 0; i < watched.size(); ++i) {
      if (!watched[i].revents) continue;
      Worker& w = *owners[i];
      char buffer[65536];
      ssize_t n = ::read(w.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // End of file arrives when the worker exits, because the parent closed its own copy of the
      // write end right after the fork. With that copy open the loop would never end.
      if (n <= 0) {
        ::close(w.fd);
        w.fd = -1;
        --open;
        continue;
      }
      w.pending.append(buffer, size_t(n));
      uint32_t size = 0;
      // One read can stop inside a frame or span several. Frames of 100 bytes take 104 with their
      // prefix: 60 pending bytes wait for more, while 250 give two frames and leave 42.
      while (w.pending.size() >= sizeof size) {
        std::memcpy(&size, w.pending.data(), sizeof size);
        if (w.pending.size() < sizeof size + size) break;
        int index = -1;
        RunOutcome outcome;
        // The index is checked against the range before it is used in received, and a run is
        // delivered at most once.
        if (decode(std::string_view(w.pending).substr(sizeof size, size), index, outcome) && index >= 0 &&
            index < settings.runs && !received[size_t(index)]) {
          received[size_t(index)] = true;
          deliver(index, std::move(outcome));
        } else {
          // Reading goes on, so that no worker blocks on a full pipe; the batch fails at the end.
          garbled = true;
        }
        w.pending.erase(0, sizeof size + size);
      }
    }
  }
  bool workersOk = !workers.empty();
  for (Worker& w : workers) {
    // Still open only if poll failed. Closing it first keeps a worker blocked on a full pipe from
    // stalling the wait below.
    if (w.fd >= 0) ::close(w.fd);
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) workersOk = false;
  }
  ::munmap(shared, sizeof(std::atomic<int>));
  // A run that failed in the game has still been received; it is reported by playRuns, not here.
  if (!workersOk || garbled || std::find(received.begin(), received.end(), false) != received.end()) {
    error = "a worker process of the simulation failed";
    return false;
  }
  return true;
}

#endif

// How the runs' values of a key come together in the kept save.
enum class Combine { Sum, Best, Last };

// A key without a rule is treated as a counter, so a new key holding a choice or a record needs an
// entry here.
Combine combineOf(const std::string& key) {
  static const std::pair<game::StoreKey, Combine> kRules[] = {
      {game::StoreKey::Highscore, Combine::Best},     {game::StoreKey::LevelsCompleted, Combine::Best},
      {game::StoreKey::SelectedHero, Combine::Last},  {game::StoreKey::CurseDay, Combine::Last},
      {game::StoreKey::CurseID, Combine::Last},
  };
  for (const auto& [storeKey, rule] : kRules)
    if (key == game::storeKey(storeKey)) return rule;
  return Combine::Sum;
}

// The kept save, folded in one run's final save after another (in run order): a batch of any
// length keeps one total per key, not every run's save.
class SaveFold {
 public:
  explicit SaveFold(const SaveValues& initial) : initial_(initial) {}

  void add(const SaveValues& final) {
    for (const auto& [key, value] : final) {
      auto start = initial_.find(key);
      const int64_t before = start == initial_.end() ? 0 : start->second;
      Total& total = totals_.try_emplace(key, Total{before, false}).first->second;
      switch (combineOf(key)) {
        // Only the gain over the starting save is added: from 100, runs ending at 130 and 90 give
        // 100 + 30 - 10 = 120.
        case Combine::Sum: total.value += int64_t(value) - before; break;
        // The first run's value replaces the starting one, and later runs can only raise it: 40
        // then 45 gives 45.
        case Combine::Best: total.value = total.seen ? std::max<int64_t>(total.value, value) : value; break;
        case Combine::Last: total.value = value; break;
      }
      total.seen = true;
    }
  }

  // Keys that no run's save held keep their starting value. Totals are 64-bit while they grow and
  // are clamped only here, so a large sum stops at the limit instead of wrapping.
  SaveValues result() const {
    SaveValues combined = initial_;
    for (const auto& [key, total] : totals_)
      combined[key] = static_cast<int32_t>(std::clamp<int64_t>(total.value, INT32_MIN, INT32_MAX));
    return combined;
  }

 private:
  struct Total {
    int64_t value;
    bool seen;
  };
  // A reference, so the starting save must outlive the fold.
  const SaveValues& initial_;
  std::map<std::string, Total> totals_;
};

}  // namespace

// Only the low 32 bits of the seed count, and a longer batch begins with the same seeds as a
// shorter one. A negative number of runs gives an empty list.
std::vector<long> drawRunSeeds(long seed, int runs) {
  // The generator of lrand48, with its own state: srand48's way of taking a seed.
  unsigned short state[3] = {0x330E, static_cast<unsigned short>(seed & 0xFFFF),
                             static_cast<unsigned short>((seed >> 16) & 0xFFFF)};
  std::vector<long> seeds(size_t(std::max(0, runs)));
  for (long& s : seeds) s = nrand48(state);
  return seeds;
}

// The order of finals matters for keys that keep the last value; with no finals the initial save
// comes back unchanged.
SaveValues combineSaves(const SaveValues& initial, const std::vector<SaveValues>& finals) {
  SaveFold fold(initial);
  for (const SaveValues& save : finals) fold.add(save);
  return fold.result();
}

bool playRuns(const SimulationSettings& settings, const std::string& assetDir, const SaveValues& save, int jobs,
              BatchResult& result, std::string& error) {
  SizeCachingRenderer renderer;
  SimulationSettings each = settings;
  if (!each.curseId) {
    std::optional<int> settled = settleModifier(settings, assetDir, save, renderer, error);
    if (!settled) return false;
    each.curseId = *settled;
  }
  const std::vector<long> seeds = drawRunSeeds(settings.seed, settings.runs);
  // With 3 runs, 8 jobs become 3 and 0 jobs become 1.
  jobs = std::clamp(jobs, 1, std::max(1, settings.runs));

  // Each run's outcome is taken in as soon as every run before it has been: the totals grow, the
  // run's save and log lines go (its lines to onLogLine when the caller streams them).
  std::function<void(const std::string&)> onLogLine = std::move(result.onLogLine);
  std::function<void(size_t, const SimulatedRun&)> onRun = std::move(result.onRun);
  // Clears what an earlier batch left; the callbacks are the caller's input, so they are taken out
  // before and put back after.
  result = BatchResult();
  result.onLogLine = onLogLine;
  result.onRun = onRun;
  result.tally.reserve(settings.runs);
  size_t taken = 0;
  SaveFold saves(save);
  std::map<int, RunOutcome> early;  // finished while a run before them was still being played
  int next = 0;
  std::string failure;
  // Called in run order, so the failure kept is that of the lowest-numbered failing run, whatever
  // the number of jobs. Nothing is taken in after it.
  auto absorb = [&](RunOutcome&& o) {
    if (!failure.empty()) return;
    if (!o.ok) {
      failure = o.error;
      return;
    }
    result.tally.add(o.run);
    if (onRun) onRun(taken, o.run);
    ++taken;
    saves.add(o.save);
    for (std::string& line : o.logLines) {
      if (onLogLine)
        onLogLine(line);
      else
        result.logLines.push_back(std::move(line));
    }
    result.missedHops += o.missedHops;
    result.frames += o.frames;
  };
  // If runs finish as 2, 0, 1, then 2 waits, 0 is absorbed at once, and the arrival of 1 releases
  // both 1 and 2.
  auto deliver = [&](int index, RunOutcome&& o) {
    early.emplace(index, std::move(o));
    for (auto it = early.find(next); it != early.end(); it = early.find(next)) {
      absorb(std::move(it->second));
      early.erase(it);
      ++next;
    }
  };
#ifdef TARNWOLD_SIMULATION_WORKERS
  if (jobs > 1) {
    if (!playOnWorkers(each, seeds, assetDir, save, renderer, jobs, deliver, error)) return false;
  } else
#endif
  {
    // This loop stops at the first failing run, whereas workers play the rest and absorb ignores
    // what follows the failure.
    for (int i = 0; i < settings.runs && failure.empty(); ++i)
      deliver(i, playOne(each, i, seeds[size_t(i)], assetDir, save, renderer));
  }
  // On failure the result keeps the tally and log lines of the runs before it, but its save stays
  // empty.
  if (!failure.empty()) {
    error = failure;
    return false;
  }
  result.save = saves.result();
  return true;
}

}  // namespace app
