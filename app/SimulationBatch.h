#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/SimulationTally.h"
#include "app/Simulator.h"

namespace app {

// What a batch of simulated runs left behind.
struct BatchResult {
  SimulationTally tally;  // what the table needs of every run
  // Set by the caller: each run's whole record as soon as it is taken in (in run order, counted
  // from 0), for a caller that writes it out; no run's record is kept.
  std::function<void(size_t, const SimulatedRun&)> onRun;
  SaveValues save;                 // the save with every run's changes (see combineSaves)
  std::vector<std::string> logLines;  // the runs' debug log lines, run after run (unless streamed)
  // Set by the caller: each log line as soon as its run is taken in, instead of kept in logLines,
  // so that a long batch does not hold every line until its end.
  std::function<void(const std::string&)> onLogLine;
  int missedHops = 0;
  uint64_t frames = 0;  // every frame played, menus and hubs included
};

// The seed of each run, drawn in turn from a 48-bit generator seeded with `seed`.
std::vector<long> drawRunSeeds(long seed, int runs);

// The save after runs that each started from `initial`: counters gain the sum of the runs' gains,
// the records (best score, levels completed) keep the best, the hero and the day's modifier stay as
// the runs left them.
SaveValues combineSaves(const SaveValues& initial, const std::vector<SaveValues>& finals);

// Plays settings.runs runs, each a game of its own: launched from the same save, through the menu
// and the hub, with its own seed from drawRunSeeds(settings.seed). So the runs' results do not
// depend on how many are played at once: `jobs` worker processes share them out (1: this process).
// An unset modifier is settled once, as the hub rolls it with settings.seed, and holds for every
// run. False, with the reason, when the game cannot start or gets stuck.
bool playRuns(const SimulationSettings& settings, const std::string& assetDir, const SaveValues& save, int jobs,
              BatchResult& result, std::string& error);

}  // namespace app
