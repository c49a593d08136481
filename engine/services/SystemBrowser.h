#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/Services.h"

namespace eng {

// Opens web addresses with the desktop's opener (`xdg-open ADDRESS`), started directly with the
// address as its one argument, never through a shell. Only http:// and https:// addresses without
// control characters are passed on; anything else is refused with a log line. The opener is not
// waited for: finished ones are reaped at the next call, so none is left as a zombie.
class SystemBrowser : public Browser {
 public:
  // `program` is looked up in PATH; tests name another program.
  explicit SystemBrowser(DebugLog& log, std::string program = "xdg-open");
  ~SystemBrowser() override;

  void openUrl(const std::string& address) override;

  // True when the address may be handed to the opener.
  static bool isAcceptableAddress(const std::string& address);

  // Reaps openers that have finished; returns how many are still running.
  size_t reapFinished();

 private:
  DebugLog& log_;
  std::string program_;
  std::vector<pid_t> running_;
};

}  // namespace eng
