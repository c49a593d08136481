#pragma once

#include "engine/Label.h"
#include "engine/Services.h"
#include "engine/Node.h"

namespace game {

// One line of help on a player's first run: a tap on an island hops there. It stays until the
// player's own first hop and then fades away. A first run is known from the save as it stands: no
// run has been counted for any hero yet (the counters are written at each run's end), so nothing
// new is stored for it.
class RunHint : public eng::Node {
 public:
  static constexpr const char* kText = "Tap an island to hop to it";
  static constexpr double kFadeSeconds = 0.3;

  // The hint for the frame when the save has no run counted yet; otherwise null. The caller adds it.
  static RunHint* createForFirstRun(eng::Node* frame, eng::ProgressStore& store);
  // Fades out and leaves the tree; the caller forgets it.
  void dismiss();

  eng::Label* label = nullptr;

  RunHint() = default;
};

}  // namespace game
