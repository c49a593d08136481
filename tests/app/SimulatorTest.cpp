/*
 * Runs the simulator mostly as a player would, by command line inside the test process, and
 * compares exit codes, the printed table, CSV rows, logs and the save file. A typical test writes
 * a small save into its own temporary directory, passes fixed options with a fixed time, and reads
 * the results back as text. Two tests go below the command line: one drives the simulator object
 * directly, the other a hero in a running scene. Repeated runs must agree byte for byte, so the
 * inputs that shape a run are held equal between them.
 */
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Simulator.h"
#include "common/HelpText.h"
#include "common/InProcessApp.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/TempDirectory.h"
#include "game/shell/StoreKeys.h"
#include "run/RunFixture.h"

namespace fs = std::filesystem;

namespace {

using SimulationOutput = InProcessResult;

SimulationOutput simulate(const std::vector<std::string>& args, const fs::path& home) { return runInProcess(args, home); }

// Reads in binary so that comparisons see the exact bytes. A file that cannot be opened comes back
// as an empty string, not as an error.
std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A closing newline adds no empty last entry, so a CSV of one header and three runs gives four
// entries.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// A save with the first gem upgrade bought (runs start at level 10) and some coins.
std::string savedProgress() {
  // The purse starts at 123, which later sums build on, and hero 3 is the one played when no
  // --hero is given.
  eng::FileProgressStore::Values values{{game::storeKey(game::StoreKey::Money), 123},
                                        {game::upgradeKey(4, 1), 1},
                                        {game::storeKey(game::StoreKey::SelectedHero), 3}};
  return eng::FileProgressStore::serialize(values);
}

}  // namespace

TEST(SimulatorTest, TheSameSeedGivesTheSameTableAndTheSaveIsOnlyRead) {
  TempDirectory dir;
  fs::path data = dir.path() / "data";
  fs::create_directories(data);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read back or the simulator opens it.
  std::ofstream(data / "progress", std::ios::binary) << savedProgress();
  std::string before = fileText(data / "progress");
  // Only the seed and the CSV path vary; the hero, modifier, time and save stay the same, so a
  // difference in the output can come only from the seed.
  auto args = [&](const std::string& seed, const std::string& csv) {
    return std::vector<std::string>{"--simulate", "3",    "--hero",     "2",  "--curse", "0", "--seed", seed,
                                    "--time", "2026-03-04T10:00:00", "--data-dir", data.string(), "--csv", csv};
  };
  // Both CSV files lie beside the data directory, not in it, or the count of its entries below
  // would be off.
  std::string csvA = (dir.path() / "a.csv").string(), csvB = (dir.path() / "b.csv").string();
  SimulationOutput first = simulate(args("7", csvA), dir.path());
  // Reads the same save as the first call. Had that call stored its coins or scores, this one
  // would start from other progress.
  SimulationOutput second = simulate(args("7", csvB), dir.path());
  ASSERT_EQ(first.code, 0) << first.err;
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(fileText(csvA), fileText(csvB));
  EXPECT_NE(first.out.find("3 runs of Mage, policy greedy, modifier 0 (none), seed 7"), std::string::npos) << first.out;
  for (const char* row : {"level reached", "coins per run", "gems per run", "run length (minutes)", "Skeleton",
                          "cause of death"})
    EXPECT_NE(first.out.find(row), std::string::npos) << row << "\n" << first.out;

  // The save is as it was, and nothing else appeared beside it.
  EXPECT_EQ(fileText(data / "progress"), before);
  // The distance between the iterators is the number of directory entries: one, the progress file
  // itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);

  // One line per run, each started at the bought level 10 and reaching beyond it.
  std::vector<std::string> rows = lines(fileText(csvA));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rfind("run,hero,modifier,level,coins,gems,kills_Bat,", 0), 0u) << rows[0];
  // Starts at 1 to step over the header row.
  for (size_t i = 1; i < rows.size(); ++i) {
    std::istringstream fields(rows[i]);
    std::string run, hero, modifier, level;
    std::getline(fields, run, ',');
    std::getline(fields, hero, ',');
    std::getline(fields, modifier, ',');
    std::getline(fields, level, ',');
    EXPECT_EQ(hero, "2") << rows[i];
    EXPECT_EQ(modifier, "0") << rows[i];
    EXPECT_GT(std::stoi(level), 10) << rows[i];
  }

  // Reuses the second CSV path, whose contents have already been compared.
  SimulationOutput other = simulate(args("8", csvB), dir.path());
  ASSERT_EQ(other.code, 0) << other.err;
  EXPECT_NE(other.out, first.out) << "another seed plays other runs";
}

TEST(SimulatorTest, KeepWritesTheSaveAsTheRunsLeftIt) {
  // Outlives the loop: the pass with one process fills it, and the pass with two is held against
  // it.
  std::string keptByOneProcess;
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    // A new directory for each pass, because --keep changes the save and the second pass must
    // start from the same one as the first.
    TempDirectory dir;
    fs::path data = dir.path() / "data";
    fs::create_directories(data);
    std::ofstream(data / "progress", std::ios::binary) << savedProgress();
    std::string csv = (dir.path() / "runs.csv").string();
    SimulationOutput run = simulate({"--simulate", "3", "--policy", "forward", "--data-dir", data.string(), "--keep",
                                     "--csv", csv, "--time", "2026-03-04T10:00:00", "--jobs", jobs},
                                    dir.path());
    ASSERT_EQ(run.code, 0) << run.err;
    // The save's own hero (the Warrior) played every run; their coins went to the purse, and the
    // best score is the best run's level, not a sum.
    int coins = 0, bestLevel = 0;
    std::vector<std::string> rows = lines(fileText(csv));
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 1; i < rows.size(); ++i) {
      std::istringstream fields(rows[i]);
      std::string field;
      // Four reads leave the level in the field, and the next read takes the coins. From a row
      // beginning "1,3,0,12,40" the loop ends on 12, then 40 is added to the sum.
      for (int column = 0; column < 4; ++column) std::getline(fields, field, ',');
      bestLevel = std::max(bestLevel, std::stoi(field));
      std::getline(fields, field, ',');
      coins += std::stoi(field);
      // Four characters are enough because the run numbers have one digit here: the first row must
      // begin "1,3,".
      EXPECT_EQ(rows[i].substr(0, 4), std::to_string(i) + ",3,");
    }
    std::string kept = fileText(data / "progress");
    eng::FileProgressStore::ParseResult saved = eng::FileProgressStore::parse(kept);
    // The runs add to the purse instead of replacing it: runs earning 10, 20 and 30 coins would
    // leave 183.
    EXPECT_EQ(saved.values[game::storeKey(game::StoreKey::Money)], 123 + coins);
    EXPECT_EQ(saved.values[game::storeKey(game::StoreKey::PlayedWithWarrior)], 3);
    EXPECT_EQ(saved.values[game::storeKey(game::StoreKey::Highscore)], bestLevel);
    EXPECT_EQ(saved.values[game::storeKey(game::StoreKey::SelectedHero)], 3);
    EXPECT_EQ(saved.values[game::upgradeKey(4, 1)], 1);
    if (keptByOneProcess.empty()) keptByOneProcess = kept;
    else EXPECT_EQ(kept, keptByOneProcess);
  }
}

TEST(SimulatorTest, TheTableIsTheSameOnAnyNumberOfProcesses) {
  TempDirectory dir;
  fs::path data = dir.path() / "data";
  fs::create_directories(data);
  // No modifier given: the hub's roll for the seed is settled once and holds for every run.
  // The log too: each run's lines are written as the run is taken in, in run order however the
  // workers finish.
  std::map<std::string, std::string> logs;
  // Returns the table and the CSV as one string, so a single comparison covers both; the log goes
  // into the map under a key such as "7/1". File names carry the run and job counts, which keeps
  // the calls from overwriting each other's files.
  auto play = [&](const std::string& runs, const std::string& jobs) {
    std::string csv = (dir.path() / ("runs-" + runs + "-" + jobs + ".csv")).string();
    std::string log = (dir.path() / ("runs-" + runs + "-" + jobs + ".log")).string();
    SimulationOutput run = simulate({"--simulate", runs, "--hero", "2", "--seed", "11", "--time",
                                     "2026-03-04T10:00:00", "--data-dir", data.string(), "--csv", csv, "--jobs", jobs,
                                     "--log", log},
                                    dir.path());
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda returning a
    // string does not allow.
    EXPECT_EQ(run.code, 0) << run.err;
    logs[runs + "/" + jobs] = fileText(log);
    return run.out + fileText(csv);
  };
  std::string alone = play("7", "1");
  ASSERT_NE(alone.find("7 runs of Mage"), std::string::npos) << alone;
  ASSERT_NE(logs["7/1"].find("CURSE: day"), std::string::npos) << "the runs' log lines";
  // Seven runs do not divide evenly among two or three workers, and sixteen workers are more than
  // there are runs.
  for (const char* jobs : {"2", "3", "16"}) {
    EXPECT_EQ(play("7", jobs), alone) << "--jobs " << jobs;
    EXPECT_EQ(logs[std::string("7/") + jobs], logs["7/1"]) << "--jobs " << jobs;
  }

  // Each run is a game of its own: the first runs of a longer batch are the same runs.
  const std::vector<std::string> longer = lines(play("9", "4")), shorter = lines(alone);
  // Finds where the CSV begins in the joined text. The table above it covers the whole batch, so
  // it may differ between seven and nine runs and is left out of the comparison.
  auto firstCsvRow = [](const std::vector<std::string>& rows) {
    return std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("run,", 0) == 0; });
  };
  auto a = firstCsvRow(shorter), b = firstCsvRow(longer);
  ASSERT_NE(a, shorter.end());
  ASSERT_NE(b, longer.end());
  // The three-iterator std::equal reads as many rows from the longer batch as the shorter one has,
  // so that many must exist: here 8 of 10, headers included.
  ASSERT_GE(longer.end() - b, shorter.end() - a);
  EXPECT_TRUE(std::equal(a, shorter.end(), b));

  // Every run plays under the one modifier the header names.
  std::vector<std::string> rows(a + 1, shorter.end());
  for (const std::string& row : rows) {
    std::istringstream fields(row);
    std::string run, hero, curse;
    std::getline(fields, run, ',');
    std::getline(fields, hero, ',');
    std::getline(fields, curse, ',');
    EXPECT_NE(alone.find("modifier " + curse), std::string::npos) << row;
  }
}

TEST(SimulatorTest, DeathsFollowTheRulesOfTheSave) {
  // With trap and poison immunity bought nothing but a monster's blow can end a run.
  app::SaveValues save{{game::upgradeKey(4, 9), 1}, {game::upgradeKey(4, 5), 1}};
  app::SimulationSettings settings;
  settings.runs = 4;
  settings.heroType = 1;
  settings.curseId = 0;
  settings.policy = app::SimulationPolicy::Idle;  // the step clock walks onto every trap ahead
  settings.start = eng::LocalTime{2026, 3, 4, 10, 0, 0};
  eng::RecordingLog log;
  app::Simulator simulator(settings, TARNWOLD_ASSET_DIR, save, log);
  ASSERT_TRUE(simulator.start());
  std::string error;
  ASSERT_TRUE(simulator.playAll(error)) << error;
  ASSERT_EQ(simulator.runs().size(), 4u);
  for (const app::SimulatedRun& run : simulator.runs()) {
    EXPECT_EQ(run.cause, app::DeathCause::Monster) << app::deathCauseName(run);
    EXPECT_GE(run.killerKind, 0);
    EXPECT_GT(run.seconds, 0);
  }
  // The save the runs leave counts every kill the table counts.
  int kills = 0;
  for (const app::SimulatedRun& run : simulator.runs())
    for (int k : run.kills) kills += k;
  int stored = 0;
  // A kind that was never killed may have no entry in the save; it then adds nothing to the sum.
  for (game::StoreKey key : {game::StoreKey::BatsKilled, game::StoreKey::SkeletonsKilled, game::StoreKey::EyesKilled,
                             game::StoreKey::SpidersKilled, game::StoreKey::WarriorsKilled})
    if (auto it = simulator.save().find(game::storeKey(key)); it != simulator.save().end()) stored += it->second;
  EXPECT_EQ(stored, kills);
  EXPECT_EQ(simulator.bot().missedHops(), 0);
}

TEST(SimulatorTest, TheHeroRemembersWhetherItsLastDamageWasPoison) {
  RunFixture f;
  ASSERT_NE(f.scene, nullptr);
  game::Hero* hero = f.scene->hero;
  // Enough health that two blows of 5 cannot kill the hero before the flag is read.
  hero->maxHealth = hero->health = 1000;
  hero->dealDamage(5, true);
  EXPECT_TRUE(hero->lastDamageWasPoison);
  // The order matters: a plain blow after a poisoned one shows that the flag follows the latest
  // damage and does not stay set. It also leaves the flag false, so the poison tick below has to
  // set it again.
  hero->dealDamage(5, false);
  EXPECT_FALSE(hero->lastDamageWasPoison);
  // A poison tick of the one-second regeneration counts as poison too.
  hero->poisonTicks = 3;
  // Slightly more than a second, so that the one-second tick falls within the step.
  f.rt.advance(1.05);
  EXPECT_TRUE(hero->lastDamageWasPoison);
}

TEST(SimulatorTest, OptionsOfTheSimulatorAreCheckedAndListed) {
  TempDirectory dir;
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"--simulate", "0"}, "--simulate"},
      {{"--simulate", "many"}, "--simulate"},
      {{"--simulate", "2", "--hero", "4"}, "--hero"},
      {{"--simulate", "2", "--curse", "31"}, "--curse"},
      {{"--simulate", "2", "--policy", "lucky"}, "greedy|forward|idle"},
      {{"--hero", "1"}, "--simulate"},
      {{"--keep"}, "--simulate"},
      {{"--simulate", "1", "--script", "x.txt"}, "--script"},
      {{"--simulate", "2", "--jobs", "0"}, "--jobs"},
      {{"--jobs", "2"}, "--simulate"},
  };
  // A refused command line exits with 2 and prints exactly one line on stderr, which names the
  // option at fault, the one it depends on, or the accepted values. So --jobs without --simulate
  // must mention --simulate.
  for (const Case& c : cases) {
    SimulationOutput run = simulate(c.args, dir.path());
    EXPECT_EQ(run.code, 2) << c.args.back();
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
  }
  // Asked for among the simulator's options, the help is still the game's whole text, said once.
  SimulationOutput help = simulate({"--simulate", "3", "--policy", "forward", "--help"}, dir.path());
  EXPECT_EQ(help.code, 0);
  // Compares the whole output, so a table printed before the help, or the help printed twice,
  // would fail here.
  EXPECT_EQ(help.out, kHelpText);
}
