#pragma once

#include <csignal>
#include <vector>

namespace app {

// The signals that end a session from outside and can be caught: a closed terminal or the end of
// the desktop session (SIGHUP), Ctrl+C and Ctrl+\ (SIGINT, SIGQUIT), kill (SIGTERM), a reader gone
// (SIGPIPE), timers and CPU limits, the user and real-time signals. While an instance lives each
// of them only notes itself, so that the game stops at its next frame and makes its last save;
// the handlers from before come back when it goes. A signal ignored when the game starts (nohup)
// stays ignored. SIGXFSZ stays ignored (a write past a size
// limit fails and is reported instead), and faults (SIGSEGV...) keep their default.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received, 0 before any.
  int received() const;
  // Every signal an instance catches.
  static std::vector<int> caught();
  // "SIGHUP", or "signal N" for one without a name here.
  static const char* name(int signal);

 private:
  struct Previous {
    int signal;
    struct sigaction action;
  };
  std::vector<Previous> previous_;
};

}  // namespace app
