#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"

// The app run inside a test, with the generated assets and a home of its own.
struct InProcessResult {
  int code = 0;
  std::string out;
  std::string err;
};

inline InProcessResult runInProcess(const std::vector<std::string>& args, const std::filesystem::path& home) {
  std::ostringstream out, err;
  app::AppEnvironment environment;
  environment.assetDir = TARNWOLD_ASSET_DIR;
  environment.home = home.string();
  environment.out = &out;
  environment.err = &err;
  InProcessResult result;
  result.code = app::runApp(args, environment);
  result.out = out.str();
  result.err = err.str();
  return result;
}
