/*
 * Formats the address once, so that the optional trace and the object's own list hold the same
 * text.
 */
#include "engine/services/RecordingBrowser.h"

#include "engine/services/TraceEvents.h"
#include "engine/services/TraceLog.h"

namespace eng {

RecordingBrowser::RecordingBrowser(TraceLog* trace) : trace_(trace) {}

void RecordingBrowser::openUrl(const std::string& address) {
  std::string event = trace::url(address);
  if (trace_ != nullptr) trace_->add(event);
  events_.push_back(std::move(event));
}

}  // namespace eng
