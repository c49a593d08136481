#include "app/StopSignals.h"

#include <cstdio>

namespace app {

namespace {

// A signal can do no more than set a flag; it is the one piece of state outside a run, and each
// run clears it at its start.
volatile std::sig_atomic_t firstSignal = 0;

extern "C" void noteStopSignal(int signal) {
  if (firstSignal == 0) firstSignal = signal;
}

struct Named {
  int signal;
  const char* name;
};

const Named kNamed[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"},
    {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"},     {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
    {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"},
#ifdef SIGPOLL
    {SIGPOLL, "SIGPOLL"},
#endif
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"},
#endif
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT"},
#endif
};

}  // namespace

std::vector<int> StopSignals::caught() {
  std::vector<int> signals;
  for (const Named& named : kNamed) signals.push_back(named.signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
#endif
  return signals;
}

const char* StopSignals::name(int signal) {
  for (const Named& named : kNamed)
    if (named.signal == signal) return named.name;
  static thread_local char unnamed[32];
  std::snprintf(unnamed, sizeof unnamed, "signal %d", signal);
  return unnamed;
}

StopSignals::StopSignals() {
  firstSignal = 0;
  struct sigaction action {};
  action.sa_handler = noteStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : caught()) {
    Previous previous{signal, {}};
    // A signal ignored by whoever started the game (nohup) stays ignored.
    if (::sigaction(signal, nullptr, &previous.action) != 0 || previous.action.sa_handler == SIG_IGN) continue;
    if (::sigaction(signal, &action, nullptr) == 0) previous_.push_back(previous);
  }
}

StopSignals::~StopSignals() {
  for (const Previous& previous : previous_) ::sigaction(previous.signal, &previous.action, nullptr);
}

int StopSignals::received() const { return firstSignal; }

}  // namespace app
