/*
 * Puts a trace line beside each call forwarded to the inner service. Calls without a result are
 * traced before forwarding, so anything the inner service traces itself comes after.
 */
#include "engine/services/TracingAdService.h"

#include "engine/services/TraceEvents.h"
#include "engine/services/TraceLog.h"

namespace eng {

// Both are held by reference and must outlive this object.
TracingAdService::TracingAdService(AdService& inner, TraceLog& trace) : inner_(inner), trace_(trace) {}

void TracingAdService::initialiseAdapter(const std::string& networkName) {
  trace_.add(trace::adInit(networkName));
  inner_.initialiseAdapter(networkName);
}

void TracingAdService::initialiseMediator() {
  trace_.add(trace::adInitMediator());
  inner_.initialiseMediator();
}

bool TracingAdService::isReady(const std::string& placement) {
  // The inner service is asked first because its answer is part of the line.
  const bool ready = inner_.isReady(placement);
  trace_.add(trace::adReady(placement, ready));
  return ready;
}

void TracingAdService::show(const std::string& placement) {
  trace_.add(trace::adShow(placement));
  inner_.show(placement);
}

void TracingAdService::showInterstitial() {
  trace_.add(trace::adInterstitial());
  inner_.showInterstitial();
}

}  // namespace eng
