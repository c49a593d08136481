#pragma once

#include <utility>
#include <vector>

namespace eng {

// The end of a pass over a list whose callbacks add and remove entries while it is walked: the
// entries marked dead leave, and the ones added during the pass join it (unless they died already).
// Entry has a `dead` flag. Callers skip the call when nothing died and nothing came (most frames).
template <class Entry>
void settleDeferredEntries(std::vector<Entry>& entries, std::vector<Entry>& added, bool& anyDead) {
  if (anyDead) {
    std::erase_if(entries, [](const Entry& e) { return e.dead; });
    anyDead = false;
  }
  if (!added.empty()) {
    for (Entry& e : added)
      if (!e.dead) entries.push_back(std::move(e));
    added.clear();
  }
}

}  // namespace eng
