/*
 * Condenses simulated runs into a text table and formats single runs as CSV lines. add() appends
 * each run to the number columns and sums its kills and cause of death; table() then works out the
 * spreads and shares from those totals and changes nothing, so it can be called at any point. The
 * CSV functions stand apart from the tally and share with it just the cause names and the order of
 * the monster kinds.
 */
#include "app/SimulationTally.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Format.h"
#include "game/combatants/Monster.h"
#include "game/hub/SkillCatalogue.h"

namespace app {

namespace {

using eng::formatString;

struct Spread {
  double mean = 0, median = 0, p90 = 0, min = 0, max = 0;
};

// Works on a sorted copy, so the column keeps its run order. Each value is divided by scale, and
// an empty column gives all zeros.
template <class T>
Spread spreadOf(const std::vector<T>& column, double scale = 1) {
  Spread s;
  if (column.empty()) return s;
  std::vector<double> values;
  values.reserve(column.size());
  for (T v : column) values.push_back(static_cast<double>(v) / scale);
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  double sum = 0;
  for (double v : values) sum += v;
  s.mean = sum / double(n);
  // Five values give values[2]; four give the mean of values[1] and values[2].
  s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  // Nearest rank: the smallest value that at least 90 % of the runs do not exceed.
  size_t rank = static_cast<size_t>(std::ceil(0.9 * double(n)));
  // Ten runs give rank 9, which is values[8]; four give ceil(3.6) = 4, the largest.
  s.p90 = values[std::max<size_t>(rank, 1) - 1];
  s.min = values.front();
  s.max = values.back();
  return s;
}

std::string heroName(int heroType) {
  if (heroType == 0) return "the save's hero";
  // The game:: is needed: without it this function would call itself.
  const std::string& name = game::heroName(heroType);
  return name.empty() ? "hero " + std::to_string(heroType) : name;
}

}  // namespace

SimulationTally::SimulationTally() {
  // The kills_ array has a fixed length of ten, so a new monster kind must stop the build here.
  static_assert(game::Monster::kKindCount == 10);
  // Causes in a fixed order: the monster kinds, then the traps, poison and anything else.
  for (int kind = 0; kind < game::Monster::kKindCount; ++kind) causes_.emplace_back(game::Monster::kindName(kind), 0);
  // These must match the texts of deathCauseName() exactly, because add() finds its row by name
  // and a cause with no row is not counted.
  for (const char* other : {"spikes", "lava", "poison", "other"}) causes_.emplace_back(other, 0);
}

void SimulationTally::reserve(int runs) {
  // A negative count cast straight to size_t would ask for an enormous block.
  const size_t n = size_t(std::max(0, runs));
  levels_.reserve(n);
  coins_.reserve(n);
  gems_.reserve(n);
  seconds_.reserve(n);
}

void SimulationTally::add(const SimulatedRun& run) {
  // The first run speaks for the whole batch in the table's heading. The test must come before
  // levels_ grows.
  if (levels_.empty()) {
    heroType_ = run.heroType;
    curseId_ = run.curseId;
  }
  levels_.push_back(run.level);
  coins_.push_back(run.coins);
  gems_.push_back(run.gems);
  seconds_.push_back(run.seconds);
  for (size_t kind = 0; kind < kills_.size(); ++kind) kills_[kind] += run.kills[kind];
  const std::string cause = deathCauseName(run);
  for (auto& [name, count] : causes_)
    if (name == cause) ++count;
}

std::string SimulationTally::table(const SimulationSettings& settings) const {
  std::string text;
  const int n = runs();
  int hero = n == 0 ? settings.heroType : heroType_;
  int curse = n == 0 ? settings.curseId.value_or(0) : curseId_;
  text += formatString("%d runs of %s, policy %s, modifier %d%s, seed %ld\n", n, heroName(hero).c_str(),
                       simulationPolicyName(settings.policy), curse, curse == 0 ? " (none)" : "", settings.seed);
  // Returning here also keeps the divisions by n below away from zero.
  if (n == 0) return text;

  text += formatString("%-22s %9s %9s %9s %9s %9s\n", "", "mean", "median", "p90", "min", "max");
  auto row = [&text](const char* name, const Spread& s) {
    text += formatString("%-22s %9.1f %9.1f %9.1f %9.1f %9.1f\n", name, s.mean, s.median, s.p90, s.min, s.max);
  };
  row("level reached", spreadOf(levels_));
  row("coins per run", spreadOf(coins_));
  row("gems per run", spreadOf(gems_));
  row("run length (minutes)", spreadOf(seconds_, 60));

  text += formatString("%-22s %9s %9s\n", "kills", "per run", "total");
  for (size_t kind = 0; kind < kills_.size(); ++kind) {
    const double perRun = double(kills_[kind]) / double(n);
    text += formatString("  %-20s %9.2f %9ld\n", game::Monster::kindName(int(kind)), perRun, kills_[kind]);
  }
  text += formatString("%-22s %9s %9s\n", "cause of death", "runs", "share");
  // Causes that never occurred are left out, unlike kills, where each kind keeps its row. 3 deaths
  // in 40 runs show as 7.5%.
  for (const auto& [name, count] : causes_)
    if (count > 0) text += formatString("  %-20s %9d %8.1f%%\n", name.c_str(), count, 100.0 * count / double(n));
  return text;
}

// The columns must keep the order in which simulationCsvRow() writes its values.
std::string simulationCsvHeader() {
  std::string text = "run,hero,modifier,level,coins,gems";
  for (int kind = 0; kind < game::Monster::kKindCount; ++kind) text += std::string(",kills_") + game::Monster::kindName(kind);
  return text + ",cause,minutes\n";
}

std::string simulationCsvRow(size_t index, const SimulatedRun& r) {
  std::string text = formatString("%zu,%d,%d,%d,%d,%d", index + 1, r.heroType, r.curseId, r.level, r.coins, r.gems);
  for (int k : r.kills) text += formatString(",%d", k);
  // 90 seconds are written as 1.5000 minutes.
  return text + formatString(",%s,%.4f\n", deathCauseName(r).c_str(), r.seconds / 60);
}

}  // namespace app
