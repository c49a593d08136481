#pragma once

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/services/MemoryProgressStore.h"
#include "engine/services/FixedSystemPreferences.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/RecordingAdService.h"
#include "engine/services/RecordingAudioPlayer.h"
#include "engine/services/RecordingBrowser.h"
#include "engine/services/RecordingLog.h"
#include "engine/services/RecordingVibrator.h"
#include "engine/services/ScriptedRandom.h"

namespace eng {

// The whole engine without a window: a director with recording services, on a clock the caller
// moves. Tests, benchmarks and bots drive scenes through it frame by frame.
class HeadlessRuntime {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  struct Options {
    Size screen{540, 960};
    std::string assetRoot;
    long seed = 1;
    LocalTime time{2026, 12, 23, 10, 0, 0};
    MemoryProgressStore::Values storeValues;
    bool adsReady = true;
    bool canVibrate = true;
    bool reducedMotion = false;
    ProgressBackup* backup = nullptr;  // not owned; none: the game offers no backups
  };

  HeadlessRuntime();
  explicit HeadlessRuntime(Options options);
  ~HeadlessRuntime();

  Director& director() { return *director_; }
  Size screen() const { return options_.screen; }

  // Runs whole frames of 1/60 s until at least this much virtual time has passed.
  void advance(double seconds);
  void frames(int count);
  // Touches at screen pixels (bottom-left origin), or at fractions of the screen.
  void touchBegan(Vec2 point, int id = 0) { director_->touchBegan(id, point); }
  void touchMoved(Vec2 point, int id = 0) { director_->touchMoved(id, point); }
  void touchEnded(Vec2 point, int id = 0) { director_->touchEnded(id, point); }
  void tap(Vec2 point);
  void tapFraction(float x, float y) { tap(Vec2(x * options_.screen.width, y * options_.screen.height)); }
  // A tap at the centre of a node's box on screen.
  void tapNode(const Node* node);
  void key(KeyCode key) { director_->keyPressed(key); }

  HeadlessRenderer renderer;
  MemoryProgressStore store;
  RecordingAudioPlayer audio;
  RecordingAdService ads;
  RecordingBrowser browser;
  RecordingLog log;
  ScriptedRandom random;
  PinnedLocalClock clock;
  RecordingVibrator vibrator;
  FixedSystemPreferences preferences;

 private:
  Options options_;
  std::unique_ptr<Director> director_;
};

}  // namespace eng
