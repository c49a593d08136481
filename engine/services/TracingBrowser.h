#pragma once

#include "engine/Services.h"

namespace eng {

class TraceLog;

// Wraps the real browser: writes "url ADDRESS" to the trace, then forwards.
class TracingBrowser : public Browser {
 public:
  TracingBrowser(Browser& inner, TraceLog& trace);

  void openUrl(const std::string& address) override;

 private:
  Browser& inner_;
  TraceLog& trace_;
};

}  // namespace eng
