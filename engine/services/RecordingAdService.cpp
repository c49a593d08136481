/*
 * Each ad call becomes one line of text handed to record, which copies it to the optional trace
 * and keeps it in the object's own list.
 */
#include "engine/services/RecordingAdService.h"

#include "engine/services/TraceEvents.h"
#include "engine/services/TraceLog.h"

namespace eng {

RecordingAdService::RecordingAdService(TraceLog* trace) : trace_(trace) {}

void RecordingAdService::initialiseAdapter(const std::string& networkName) { record(trace::adInit(networkName)); }

void RecordingAdService::initialiseMediator() { record(trace::adInitMediator()); }

bool RecordingAdService::isReady(const std::string& placement) {
  record(trace::adReady(placement, ready_));
  return ready_;
}

void RecordingAdService::show(const std::string& placement) { record(trace::adShow(placement)); }

void RecordingAdService::showInterstitial() { record(trace::adInterstitial()); }

void RecordingAdService::record(std::string event) {
  // The trace reads the text first, because the push below moves it away.
  if (trace_ != nullptr) trace_->add(event);
  events_.push_back(std::move(event));
}

}  // namespace eng
