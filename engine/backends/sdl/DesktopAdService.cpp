#include "engine/backends/sdl/DesktopAdService.h"

namespace eng {

DesktopAdService::DesktopAdService(bool ready, CardRequest showCard)
    : ready_(ready), showCard_(std::move(showCard)) {}

// No network to talk to: the adapters have nothing to set up.
void DesktopAdService::initialiseAdapter(const std::string&) {}

void DesktopAdService::initialiseMediator() { mediatorInitialised_ = true; }

bool DesktopAdService::isReady(const std::string&) { return ready_; }

void DesktopAdService::show(const std::string& placement) {
  // With no ad ready there is nothing to show, as with a real network.
  if (ready_ && showCard_) showCard_(placement, false);
}

void DesktopAdService::showInterstitial() {
  if (ready_ && showCard_) showCard_("", true);
}

}  // namespace eng
