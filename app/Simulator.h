#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SimulationBot.h"
#include "engine/Services.h"
#include "engine/Types.h"

namespace eng {
class Director;
class Node;
class Renderer;
}  // namespace eng

namespace app {

struct AppOptions;
struct AppEnvironment;

// What ended a run.
enum class DeathCause { Monster, Spikes, Lava, Poison, Other };

// One run as the simulator saw it end.
struct SimulatedRun {
  int heroType = 0;
  int curseId = 0;
  int level = 0;  // the run's score: rows crossed
  int coins = 0;  // before any doubling on the game-over panel
  int gems = 0;
  std::array<int, 10> kills{};  // by monster kind
  DeathCause cause = DeathCause::Other;
  int killerKind = -1;  // the monster kind, when a monster's blow ended the run
  double seconds = 0;   // simulated time from the run's build to its end
};

struct SimulationSettings {
  int runs = 1;
  int heroType = 0;             // 1 to 3; 0 keeps the hero the save has selected
  std::optional<int> curseId;   // the day's modifier for every run; unset: as the hub settles it
  SimulationPolicy policy = SimulationPolicy::Greedy;
  long seed = 1;
  eng::LocalTime start;         // the pinned local time the game starts at
  eng::Size screen{540, 960};
  bool adsReady = true;
};

using SaveValues = std::map<std::string, int32_t>;

// Plays whole runs of the real game headless: the launch, the main menu, the hub and run after run
// through the game-over panel's "Restart", with a bot's touches on the real handlers and frames of
// 1/60 s of virtual time. Nothing is drawn and no file is touched: the save lives in memory.
class Simulator {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  // A run still going after this much simulated time is taken for a stuck game.
  static constexpr double kMaxRunSeconds = 12 * 3600.0;

  // renderer: what the director loads images and text with (not owned); null: the headless one,
  // which only reads image sizes. The simulator itself never draws.
  Simulator(SimulationSettings settings, std::string assetDir, SaveValues save, eng::DebugLog& log,
            eng::Renderer* renderer = nullptr);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Launches the game; false when it cannot start.
  bool start();
  // One frame: the bot's touch, then the frame; records a run that has just ended.
  void step();
  // Steps until the settings' number of runs has ended; false (with the reason) when the game is stuck.
  bool playAll(std::string& error);
  // Frames without the bot after the last death, until that run has paid out and saved what it
  // earned (its game-over panel is up), so that save() holds every run's gains.
  void finishLastRun();

  const std::vector<SimulatedRun>& runs() const { return runs_; }
  double simulatedSeconds() const;
  uint64_t frames() const { return frames_; }
  const SaveValues& save() const;
  eng::Director& director() { return *director_; }
  const SimulationBot& bot() const { return bot_; }

 private:
  class Services;
  void observe();
  void layerChanged(const ShownLayer& shown);
  void recordDeath(game::GameScene& run);
  const ShownLayer& shownLayer();
  void noteShownLayer(eng::Node* layer);

  SimulationSettings settings_;
  std::unique_ptr<Services> services_;
  eng::Director* director_;  // services_'s, asked for twice a frame
  SimulationBot bot_;
  std::vector<SimulatedRun> runs_;
  uint64_t frames_ = 0;
  double lastProgress_ = 0;  // simulated time when a run last started or ended
  bool observedLastFrame_ = false;  // observe() saw the game after the last frame
};

// The name of a death cause in the table and the CSV ("Bat", "spikes", "lava", "poison", "other").
std::string deathCauseName(const SimulatedRun& run);

// --simulate: reads the save (never writing it unless --keep), plays the runs, prints the table.
int runSimulationCommand(const AppOptions& options, const AppEnvironment& environment);

}  // namespace app
