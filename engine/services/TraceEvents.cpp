/*
 * Builds the event lines by plain concatenation, with names and addresses inserted unescaped, so a
 * newline in one would split the line.
 */
#include "engine/services/TraceEvents.h"

#include "engine/services/Format.h"

namespace eng::trace {

std::string sound(const std::string& file) { return "sound " + file; }

std::string music(const std::string& file, bool loop) { return "music " + file + (loop ? " loop" : ""); }

// Six significant digits hide float rounding: 0.01f is slightly below 0.01 as a double, yet prints
// as 0.01.
std::string volume(float volume) { return formatString("volume %g", static_cast<double>(volume)); }

std::string adInit(const std::string& networkName) { return "ad init " + networkName; }

std::string adInitMediator() { return "ad init mediator"; }

std::string adReady(const std::string& placement, bool ready) {
  return "ad ready? " + placement + (ready ? " yes" : " no");
}

std::string adShow(const std::string& placement) { return "ad show " + placement; }

std::string adInterstitial() { return "ad interstitial"; }

std::string url(const std::string& address) { return "url " + address; }

}  // namespace eng::trace
