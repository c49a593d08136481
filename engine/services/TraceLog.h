#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/OutputFile.h"

namespace eng {

// One line per platform event ("sound Click.wav", "ad show 1", "scene MainMenuScene"): kept in
// memory for tests and, when a file is attached, written to it line by line as they happen.
class TraceLog {
 public:
  // keepLines = false keeps nothing in memory (a long session that only writes the file).
  explicit TraceLog(bool keepLines = true);

  // Starts writing every later line to the file (truncated first, or appended to). False, with the
  // reason in *error, when it cannot be opened; the trace then stays in memory only.
  bool writeToFile(const std::string& path, bool append = false, std::string* error = nullptr);

  void add(const std::string& line);
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Why a line could not be written to the file (the first failure), empty while all were.
  const std::string& fileError() const { return fileError_; }

 private:
  bool keepLines_;
  std::vector<std::string> lines_;
  OutputFile file_;
  std::string fileError_;
};

}  // namespace eng
