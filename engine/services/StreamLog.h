#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/Services.h"
#include "engine/services/OutputFile.h"

namespace eng {

// The debug log of the real game: one line per write to stderr and, when asked, to a file, each
// flushed at once so that nothing is lost when the process dies.
class StreamLog : public DebugLog {
 public:
  explicit StreamLog(bool toStderr = true);

  // Also writes every later line to the file (truncated first, or appended to). False, with the
  // reason in *error, when it cannot be opened (a FIFO that nothing reads is not waited for).
  bool writeToFile(const std::string& path, bool append = false, std::string* error = nullptr);

  void write(const std::string& line) override;

  // Why a line could not be written to the file (the first failure), empty while all were.
  const std::string& fileError() const { return fileError_; }

 private:
  bool toStderr_;
  OutputFile file_;
  std::string fileError_;
};

}  // namespace eng
