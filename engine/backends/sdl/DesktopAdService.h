#pragma once

#include <functional>
#include <string>

#include "engine/Services.h"

namespace eng {

// The desktop's stand-in for the ad mediation service. There is no ad network: readiness is a
// setting, and showing an ad asks the app to raise a short card of our own over the game. Every
// call returns at once; nothing in the game waits for the card.
class DesktopAdService : public AdService {
 public:
  // What the app shows; empty placement for an interstitial.
  using CardRequest = std::function<void(const std::string& placement, bool interstitial)>;

  explicit DesktopAdService(bool ready, CardRequest showCard = {});

  void initialiseAdapter(const std::string& networkName) override;
  void initialiseMediator() override;
  bool isReady(const std::string& placement) override;
  void show(const std::string& placement) override;
  void showInterstitial() override;

  void setReady(bool ready) { ready_ = ready; }
  bool isInitialised() const { return mediatorInitialised_; }

 private:
  bool ready_;
  CardRequest showCard_;
  bool mediatorInitialised_ = false;
};

}  // namespace eng
