#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Simulator.h"

namespace app {

// What a batch's table needs, taken in run by run: the four columns its spreads are read from and
// the totals of kills and causes, not every run's whole record, so that a batch of any length
// keeps about twenty bytes a run.
class SimulationTally {
 public:
  SimulationTally();

  // Room for `runs` runs in one block each, so that the columns never hold a grown copy's slack.
  void reserve(int runs);
  void add(const SimulatedRun& run);
  int runs() const { return static_cast<int>(levels_.size()); }
  // The table: levels, coins, gems, run lengths, kills by kind, causes of death.
  std::string table(const SimulationSettings& settings) const;

 private:
  int heroType_ = 0;
  int curseId_ = 0;
  std::vector<int32_t> levels_, coins_, gems_;
  std::vector<double> seconds_;
  std::array<long, 10> kills_{};
  std::vector<std::pair<std::string, int>> causes_;  // in the table's fixed order
};

// One run's line of the CSV (`index` counts from 0), and the line above them all.
std::string simulationCsvHeader();
std::string simulationCsvRow(size_t index, const SimulatedRun& run);

}  // namespace app
