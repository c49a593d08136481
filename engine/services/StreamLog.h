#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/Services.h"

namespace eng {

// The debug log of the real game: one line per write to stderr and, when asked, to a file, each
// flushed at once so that nothing is lost when the process dies.
class StreamLog : public DebugLog {
 public:
  explicit StreamLog(bool toStderr = true);

  // Also writes every later line to the file (truncated first, or appended to). False, with the
  // reason in *error, when it cannot be opened.
  bool writeToFile(const std::string& path, bool append = false, std::string* error = nullptr);

  void write(const std::string& line) override;

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  bool toStderr_;
  std::unique_ptr<std::FILE, FileCloser> file_;
};

}  // namespace eng
