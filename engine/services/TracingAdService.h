#pragma once

#include "engine/Services.h"

namespace eng {

class TraceLog;

// Wraps the real ad service: forwards every call and writes it to the trace, readiness with the
// inner service's answer.
class TracingAdService : public AdService {
 public:
  TracingAdService(AdService& inner, TraceLog& trace);

  void initialiseAdapter(const std::string& networkName) override;
  void initialiseMediator() override;
  bool isReady(const std::string& placement) override;
  void show(const std::string& placement) override;
  void showInterstitial() override;

 private:
  AdService& inner_;
  TraceLog& trace_;
};

}  // namespace eng
