/*
 * Traces the address before the inner browser may refuse it, so a line shows a request, not
 * success.
 */
#include "engine/services/TracingBrowser.h"

#include "engine/services/TraceEvents.h"
#include "engine/services/TraceLog.h"

namespace eng {

TracingBrowser::TracingBrowser(Browser& inner, TraceLog& trace) : inner_(inner), trace_(trace) {}

void TracingBrowser::openUrl(const std::string& address) {
  trace_.add(trace::url(address));
  inner_.openUrl(address);
}

}  // namespace eng
