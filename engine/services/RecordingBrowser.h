#pragma once

#include <string>
#include <vector>

#include "engine/Services.h"

namespace eng {

class TraceLog;

// Opens nothing and lists each address as "url ADDRESS"; also to the trace, when given one.
class RecordingBrowser : public Browser {
 public:
  explicit RecordingBrowser(TraceLog* trace = nullptr);

  void openUrl(const std::string& address) override;

  const std::vector<std::string>& events() const { return events_; }
  void clear() { events_.clear(); }

 private:
  TraceLog* trace_;
  std::vector<std::string> events_;
};

}  // namespace eng
