#pragma once

#include <string>
#include <vector>

#include "engine/Services.h"

namespace eng {

class TraceLog;

// The ad service of tests: readiness is a switch (ready unless told otherwise) and every call is
// listed in the trace's words: "ad init AdColony", "ad init mediator", "ad ready? 1 yes",
// "ad show 1", "ad interstitial". Every event also goes to the trace, when given one.
class RecordingAdService : public AdService {
 public:
  explicit RecordingAdService(TraceLog* trace = nullptr);

  void setReady(bool ready) { ready_ = ready; }

  void initialiseAdapter(const std::string& networkName) override;
  void initialiseMediator() override;
  bool isReady(const std::string& placement) override;
  void show(const std::string& placement) override;
  void showInterstitial() override;

  const std::vector<std::string>& events() const { return events_; }
  void clear() { events_.clear(); }

 private:
  void record(std::string event);

  TraceLog* trace_;
  bool ready_ = true;
  std::vector<std::string> events_;
};

}  // namespace eng
