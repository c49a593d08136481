#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Services.h"

namespace eng {

// Keeps the debug log lines for tests.
class RecordingLog : public DebugLog {
 public:
  void write(const std::string& line) override { lines_.push_back(line); }

  const std::vector<std::string>& lines() const { return lines_; }
  // How many lines contain `text`.
  size_t count(std::string_view text) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace eng
