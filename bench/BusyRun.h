#pragma once

#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/services/Lrand48Random.h"
#include "engine/services/MemoryProgressStore.h"
#include "engine/services/NullAudioPlayer.h"
#include "engine/services/PinnedLocalClock.h"
#include "engine/services/RecordingAdService.h"
#include "engine/services/RecordingBrowser.h"
#include "engine/services/RecordingLog.h"

namespace game {
class GameScene;
}

namespace bench {

inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr float kScreenWidth = 540, kScreenHeight = 960;

// A director with quiet services on the renderer given: what every in-process benchmark runs on.
class BenchStage {
 public:
  BenchStage(eng::Renderer& renderer, const std::string& assetDir, eng::MemoryProgressStore::Values save, long seed,
             eng::Size screen = eng::Size(kScreenWidth, kScreenHeight));
  ~BenchStage();
  eng::Director& director() { return *director_; }
  void frames(int count);

 private:
  eng::MemoryProgressStore store_;
  eng::NullAudioPlayer audio_;
  eng::RecordingAdService ads_;
  eng::RecordingBrowser browser_;
  eng::RecordingLog log_;
  eng::Lrand48Random random_;
  eng::PinnedLocalClock clock_;
  std::unique_ptr<eng::Director> director_;
};

// The busiest moment of a run, built from the game's own nodes: the Mage fights on the island ahead
// with a buff running, floating damage and coin texts in the air, and a fire blast armed for the
// next frame that shows its fire ball, kills the monster and builds the next full row of islands.
// After build(), the next frame is that busiest frame; the frames after it animate all of it.
class BusyRun {
 public:
  explicit BusyRun(BenchStage& stage) : stage_(stage) {}
  // False when the run could not be set up that way (a missing image, a tap that missed).
  bool build();
  game::GameScene* scene() const { return scene_; }

 private:
  BenchStage& stage_;
  game::GameScene* scene_ = nullptr;
};

}  // namespace bench
