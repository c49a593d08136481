#include "app/Simulator.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "app/App.h"
#include "app/AppOptions.h"
#include "app/RegularFileReader.h"
#include "app/SaveFileGuard.h"
#include "app/SimulationBatch.h"
#include "app/SimulationTally.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/SaveLock.h"
#include "engine/services/Format.h"
#include "engine/services/OutputFile.h"
#include "engine/services/Lrand48Random.h"
#include "engine/services/NullAudioPlayer.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/RecordingBrowser.h"
#include "engine/services/StreamLog.h"
#include "engine/services/SystemLocalClock.h"
#include "game/combatants/Hero.h"
#include "game/combatants/Monster.h"
#include "game/hub/ShopScene.h"
#include "game/hub/SkillCatalogue.h"
#include "game/menu/MainMenuScene.h"
#include "game/run/FloatingIsland.h"
#include "game/run/GameScene.h"
#include "game/run/Trap.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/StoreKeys.h"

namespace app {

namespace {

// The hub and the menu must have led to a run within this much simulated time.
constexpr double kMaxSecondsBetweenRuns = 120;

// The save of a simulation: values in memory, flushes that succeed and write nothing.
class SimulationStore : public eng::ProgressStore {
 public:
  explicit SimulationStore(SaveValues values) : values_(std::move(values)), revision_(freshRevision()) {
    byKey_.reserve(values_.size());
    for (auto it = values_.begin(); it != values_.end(); ++it) byKey_.emplace(std::string_view(it->first), it);
  }
  int32_t getInteger(const std::string& key, int32_t defaultValue) const override {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? defaultValue : it->second->second;
  }
  // Counted, so that every new row's islands and monsters need not read the same upgrades again.
  uint64_t revision() const override { return revision_; }
  void setInteger(const std::string& key, int32_t value) override {
    revision_ = freshRevision();
    auto it = byKey_.find(key);
    if (it != byKey_.end()) {
      it->second->second = value;
      return;
    }
    auto added = values_.emplace(key, value).first;
    byKey_.emplace(std::string_view(added->first), added);
  }
  bool flush() override { return true; }
  const SaveValues& values() const { return values_; }

 private:
  SaveValues values_;  // in key order, as the save is written
  // The same values found by a hash of the key (the map's own, whose nodes stay put): the run reads
  // its upgrades and counters many times a row, and a sorted map compares whole keys at every level.
  std::unordered_map<std::string_view, SaveValues::iterator> byKey_;
  uint64_t revision_;
};

// Ads are ready or not, as the settings say; showing one does nothing and never waits.
class SimulationAds : public eng::AdService {
 public:
  explicit SimulationAds(bool ready) : ready_(ready) {}
  void initialiseAdapter(const std::string&) override {}
  void initialiseMediator() override {}
  bool isReady(const std::string&) override { return ready_; }
  void show(const std::string&) override {}
  void showInterstitial() override {}

 private:
  bool ready_;
};

// The kill counters a run keeps, by monster kind.
std::array<int, 10> killCounters(const game::GameScene& run) {
  static_assert(game::Monster::kKindCount == 10);
  std::array<int, 10> kills{};
  for (int kind = 0; kind < game::Monster::kKindCount; ++kind) kills[static_cast<size_t>(kind)] = run.killsOf(kind);
  return kills;
}

using eng::formatString;

}  // namespace

// --- the engine and services of a simulation ------------------------------------------------------

class Simulator::Services {
 public:
  Services(const SimulationSettings& settings, std::string assetDir, SaveValues save, eng::DebugLog& log,
           eng::Renderer* renderer)
      : store(std::move(save)), ads(settings.adsReady), clock(settings.start) {
    random.seed(settings.seed);
    eng::ServiceSet set{&store, &audio, &ads, &browser, &log, &random, &clock};
    director = std::make_unique<eng::Director>(renderer ? *renderer : headless, set, settings.screen, std::move(assetDir));
    director->setFramesDrawn(renderer != nullptr);  // only a caller with a renderer of its own draws
  }
  ~Services() { director.reset(); }

  eng::HeadlessRenderer headless;
  SimulationStore store;
  eng::NullAudioPlayer audio;
  SimulationAds ads;
  eng::RecordingBrowser browser;
  eng::Lrand48Random random;
  eng::PinnedLocalClock clock;
  std::unique_ptr<eng::Director> director;
  game::AppDelegate delegate;

  // The run being watched, held so that its address cannot be taken by a later run.
  eng::RefPtr<eng::Node> watchedRun;
  game::GameScene* watchedScene = nullptr;  // watchedRun as the run it is
  // The first layer the bot was last shown, held for the same reason, and its kind.
  eng::RefPtr<eng::Node> shownLayerHeld;
  ShownLayer shown;
  eng::Node* lastLayer = nullptr;
  std::array<int, 10> killsAtStart{};
  double runStartedAt = 0;
  bool runRecorded = false;
};

namespace {

// The day's modifier is settled as the hub would find it: rolled today already, with this id.
SaveValues prepareSave(SaveValues save, const SimulationSettings& settings) {
  if (settings.heroType != 0) save[game::storeKey(game::StoreKey::SelectedHero)] = settings.heroType;
  if (settings.curseId) {
    save[game::storeKey(game::StoreKey::CurseDay)] = eng::PinnedLocalClock(settings.start).now().dayOfMonth;
    save[game::storeKey(game::StoreKey::CurseID)] = *settings.curseId;
  }
  return save;
}

}  // namespace

Simulator::Simulator(SimulationSettings settings, std::string assetDir, SaveValues save, eng::DebugLog& log,
                     eng::Renderer* renderer)
    : settings_(settings),
      services_(std::make_unique<Services>(settings_, std::move(assetDir), prepareSave(std::move(save), settings_), log,
                                           renderer)),
      director_(services_->director.get()),
      bot_(settings_.policy) {}

Simulator::~Simulator() {
  services_->watchedRun.reset();
  services_->shownLayerHeld.reset();
  services_.reset();
}

const SaveValues& Simulator::save() const { return services_->store.values(); }
double Simulator::simulatedSeconds() const { return double(frames_) * kFrameSeconds; }

bool Simulator::start() {
  if (!services_->delegate.applicationDidFinishLaunching()) return false;
  return director().getRunningScene() != nullptr;
}

const ShownLayer& Simulator::shownLayer() {
  // Asked three times a frame; the layer changes a few times a run, so its kind is worked out apart.
  Services& s = *services_;
  eng::Scene* scene = s.director->getRunningScene();
  eng::Node* layer = scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
  if (layer != s.shown.layer) [[unlikely]] noteShownLayer(layer);
  return s.shown;
}

void Simulator::noteShownLayer(eng::Node* layer) {
  Services& s = *services_;
  s.shownLayerHeld = eng::RefPtr<eng::Node>(layer);
  s.shown = ShownLayer{layer, dynamic_cast<game::GameScene*>(layer), dynamic_cast<game::MainMenuScene*>(layer),
                       dynamic_cast<game::ShopScene*>(layer)};
}

void Simulator::step() {
  eng::Director& director = *director_;
  const unsigned taps = bot_.taps();
  // Nothing has touched the game since the look after the last frame: what it saw is still shown.
  bot_.act(director, observedLastFrame_ ? services_->shown : shownLayer());
  // A tap may have started a new scene; without one the game is as the last look left it.
  if (bot_.taps() != taps || !observedLastFrame_) [[unlikely]] observe();
  director.mainLoop(kFrameSeconds);
  ++frames_;
  observe();
  observedLastFrame_ = true;
}

void Simulator::observe() {
  // Every frame, twice: the common case (nothing new) stays a few comparisons.
  Services& s = *services_;
  const ShownLayer& shown = shownLayer();
  if (shown.layer != s.lastLayer) [[unlikely]] layerChanged(shown);
  game::GameScene* run = s.watchedScene;
  if (!run || s.runRecorded || !run->hero || !run->hero->isDead) [[likely]] return;
  recordDeath(*run);
}

void Simulator::layerChanged(const ShownLayer& shown) {
  Services& s = *services_;
  s.lastLayer = shown.layer;
  bot_.sceneChanged();
  if (game::GameScene* run = shown.run) {
    s.watchedRun = eng::RefPtr<eng::Node>(run);
    s.watchedScene = run;
    s.killsAtStart = killCounters(*run);
    s.runStartedAt = director().getTotalTime();
    s.runRecorded = false;
    lastProgress_ = s.runStartedAt;
  }
}

void Simulator::recordDeath(game::GameScene& runScene) {
  Services& s = *services_;
  game::GameScene* run = &runScene;
  // The hero has just died: what stands on its island says what killed it.
  SimulatedRun result;
  result.heroType = run->hero->heroType;
  result.curseId = run->curseId;
  result.level = run->level;
  result.coins = run->runCoins;
  result.gems = run->runGems;
  std::array<int, 10> kills = killCounters(*run);
  for (size_t i = 0; i < kills.size(); ++i) result.kills[i] = kills[i] - s.killsAtStart[i];
  const game::FloatingIsland* island = run->currentIsland;
  if (run->hero->lastDamageWasPoison) {
    result.cause = DeathCause::Poison;
  } else if (island && island->kind == game::kMonsterObject && island->monster) {
    result.cause = DeathCause::Monster;
    result.killerKind = island->monster->monsterKind;
  } else if (island && island->kind == game::kTrapObject && island->trap) {
    result.cause = island->trap->trapKind == game::Trap::kLava ? DeathCause::Lava : DeathCause::Spikes;
  }
  result.seconds = director().getTotalTime() - s.runStartedAt;
  runs_.push_back(result);
  s.runRecorded = true;
  lastProgress_ = director().getTotalTime();
}

bool Simulator::playAll(std::string& error) {
  while (static_cast<int>(runs_.size()) < settings_.runs) {
    step();
    double now = director().getTotalTime();
    bool inRun = services_->watchedScene && !services_->runRecorded;
    double limit = inRun ? kMaxRunSeconds : kMaxSecondsBetweenRuns;
    if (now - lastProgress_ > limit) {
      error = formatString("the game got stuck after %d runs: %s for %.0f simulated seconds", int(runs_.size()),
                     inRun ? "a run went on" : "no run started", now - lastProgress_);
      return false;
    }
  }
  return true;
}

void Simulator::finishLastRun() {
  game::GameScene* run = services_->watchedScene;
  for (int frame = 0; run && !run->gameOver && frame < 60; ++frame) {
    director().mainLoop(kFrameSeconds);
    ++frames_;
    observedLastFrame_ = false;
  }
}

// --- reports -------------------------------------------------------------------------------------

std::string deathCauseName(const SimulatedRun& run) {
  switch (run.cause) {
    case DeathCause::Monster:
      return game::Monster::kindName(run.killerKind);
    case DeathCause::Spikes: return "spikes";
    case DeathCause::Lava: return "lava";
    case DeathCause::Poison: return "poison";
    case DeathCause::Other: break;
  }
  return "other";
}

// --- the command ---------------------------------------------------------------------------------

int runSimulationCommand(const AppOptions& options, const AppEnvironment& environment) {
  std::ostream& out = environment.out ? *environment.out : std::cout;
  std::ostream& err = environment.err ? *environment.err : std::cerr;
  auto fail = [&err](int code, const std::string& message) {
    err << "tarnwold: " << message << "\n";
    return code;
  };

  std::string dataDir = options.dataDir ? *options.dataDir : defaultDataDir(environment);
  if (dataDir.empty()) return fail(kExitBadUsage, "no data directory: set HOME or give --data-dir");
  for (const auto& [option, file] : {std::pair{"--csv", options.csvFile}, std::pair{"--log", options.logFile}}) {
    if (!file) continue;
    if (std::string clash = outputClashWithSave(*file, dataDir); !clash.empty())
      return fail(kExitBadUsage, std::string(option) + ": " + clash + "; name another file");
  }
  // Only a simulation that writes the save back needs the game's lock: reading never waits for it.
  std::unique_ptr<eng::SaveLock> lock;
  if (options.keep) {
    std::error_code made;
    std::filesystem::create_directories(dataDir, made);
    eng::SaveLock::Attempt attempt = eng::SaveLock::acquire(dataDir);
    if (attempt.outcome == eng::SaveLock::Outcome::HeldElsewhere)
      return fail(kExitBadUsage, "the game is running with the data directory " + dataDir +
                                     ": --keep would save over its progress; close it first");
    if (attempt.outcome == eng::SaveLock::Outcome::Failed) return fail(kExitBadUsage, attempt.error);
    lock = std::move(attempt.lock);
  }
  std::string error;
  eng::OutputFile csv;
  if (options.csvFile) {
    csv = eng::openOutputFile(*options.csvFile, false, error);
    if (!csv) return fail(kExitBadUsage, "cannot write the table " + *options.csvFile + ": " + error);
  }
  eng::StreamLog log(false);
  if (options.logFile && !log.writeToFile(*options.logFile, false, &error))
    return fail(kExitBadUsage, "cannot write the log " + *options.logFile + ": " + error);

  // The save is only read: a copy in memory is what the runs change.
  SaveValues save;
  std::string path = dataDir + "/progress";
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    FileRead read = readRegularFile(path, eng::FileProgressStore::kMaxFileBytes);
    if (!read.error.empty()) return fail(kExitBadUsage, "cannot read the save " + path + ": " + read.error);
    eng::FileProgressStore::ParseResult parsed = eng::FileProgressStore::parse(read.text);
    if (parsed.firstProblem)
      err << "tarnwold: the save " << path << " has " << parsed.unreadableLines
          << " unreadable line(s); the runs start from what could be read\n";
    save = std::move(parsed.values);
  }

  SimulationSettings settings;
  settings.runs = *options.simulateRuns;
  settings.heroType = options.hero.value_or(0);
  settings.curseId = options.curse;
  parseSimulationPolicy(options.policy, settings.policy);
  settings.seed = options.seed.value_or(1);
  settings.start = options.time ? *options.time : eng::SystemLocalClock().now();
  settings.screen = options.size.value_or(settings.screen);
  settings.adsReady = options.adsReady;

  BatchResult batch;
  batch.onLogLine = [&log](const std::string& line) { log.write(line); };
  // The CSV is written a run at a time as the runs are taken in, so no run's whole record is kept.
  bool csvWritten = true;
  auto writeCsv = [&csv, &csvWritten](const std::string& text) {
    if (csvWritten && std::fwrite(text.data(), 1, text.size(), csv.get()) != text.size()) csvWritten = false;
  };
  if (csv) {
    writeCsv(simulationCsvHeader());
    batch.onRun = [&writeCsv](size_t index, const SimulatedRun& run) { writeCsv(simulationCsvRow(index, run)); };
  }
  bool played = playRuns(settings, environment.assetDir, save, options.jobs.value_or(1), batch, error);
  if (!played) return fail(kExitFailed, error);

  out << batch.tally.table(settings);
  if (batch.missedHops)
    err << "tarnwold: " << batch.missedHops << " of the bot's taps on an island hit something else\n";
  if (csv && (std::fflush(csv.get()) != 0 || !csvWritten))
    return fail(kExitFailed, "cannot write the table " + *options.csvFile + ": " + std::strerror(errno));
  if (options.keep) {
    std::unique_ptr<eng::FileProgressStore> store = eng::FileProgressStore::open(dataDir, log);
    store->holdLock(std::move(lock));
    for (const auto& [key, value] : batch.save) store->setInteger(key, value);
    if (!store->flush()) return fail(kExitFailed, "cannot write the save in " + dataDir + ": " + store->lastFailure());
  }
  if (options.logFile && !log.fileError().empty())
    return fail(kExitFailed, "cannot write the log " + *options.logFile + ": " + log.fileError());
  return kExitOk;
}

}  // namespace app
