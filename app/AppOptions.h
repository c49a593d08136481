#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Services.h"
#include "engine/Types.h"

namespace app {

// Everything the command line can say. Unset options keep the defaults the app picks.
struct AppOptions {
  bool headless = false;
  bool demo = false;
  bool help = false;
  bool version = false;
  std::optional<eng::Size> size;
  std::optional<std::string> dataDir;
  std::optional<long> seed;
  std::optional<eng::LocalTime> time;
  std::optional<std::string> scriptFile;
  std::optional<std::string> recordFile;
  std::optional<std::string> traceFile;
  std::optional<std::string> logFile;
  bool adsReady = true;
  // The balance simulator: --simulate RUNS and the options that only it reads.
  std::optional<int> simulateRuns;
  std::optional<int> hero;
  std::optional<int> curse;
  std::string policy = "greedy";
  std::optional<std::string> csvFile;
  bool keep = false;
  std::optional<int> jobs;
};

struct OptionsParse {
  AppOptions options;
  std::string error;  // one line naming the problem; empty when the arguments are good
};

// The arguments after the program's name.
OptionsParse parseAppOptions(const std::vector<std::string>& args);

// Reads "WxH" with whole numbers from 1 to kMaxScreenSide.
inline constexpr int kMaxScreenSide = 16384;
std::optional<eng::Size> parseScreenSize(const std::string& text);

// --help: every option and every script line, one line each.
std::string helpText();

}  // namespace app
