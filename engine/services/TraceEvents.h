#pragma once

#include <string>

// The text of each platform event in the trace, in one place so that the recording backends and
// the tracing decorators write the same lines.
namespace eng::trace {

std::string sound(const std::string& file);                  // "sound Click.wav"
std::string music(const std::string& file, bool loop);       // "music Music.mp3 loop" / "music X"
std::string volume(float volume);                            // "volume 0.01"
std::string adInit(const std::string& networkName);          // "ad init AdColony"
std::string adInitMediator();                                // "ad init mediator"
std::string adReady(const std::string& placement, bool ready);  // "ad ready? 1 yes"
std::string adShow(const std::string& placement);            // "ad show 1"
std::string adInterstitial();                                // "ad interstitial"
std::string url(const std::string& address);                 // "url https://..."

}  // namespace eng::trace
