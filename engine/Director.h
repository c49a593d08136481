#pragma once

#include <cstdint>
#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <string>

#include "engine/ActionManager.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Services.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/Types.h"

namespace eng {

class BackdropCache;
class Renderer;
class Scene;

// The services a director hands to the game. None is owned; all must outlive the director.
struct ServiceSet {
  ProgressStore* store = nullptr;
  AudioPlayer* audio = nullptr;
  AdService* ads = nullptr;
  Browser* browser = nullptr;
  DebugLog* log = nullptr;
  RandomSource* random = nullptr;
  LocalClock* clock = nullptr;
  // The device's extras: null where a set-up has none (the game then has no vibration, no
  // reduced-motion wish and no backups).
  Vibrator* vibrator = nullptr;
  const SystemPreferences* preferences = nullptr;
  ProgressBackup* backup = nullptr;
};

// Runs the frame loop: scenes, the scheduler, the actions, touches and the fade between scenes.
// One director exists at a time; the game reaches it through Director::current().
class Director {
 public:
  Director(Renderer& renderer, const ServiceSet& services, Size screenSize, std::string assetRoot);
  ~Director();
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  // Inline: nodes ask for it whenever they run, stop or lose an action or a callback.
  static Director* current() { return current_; }

  // --- scenes ---------------------------------------------------------------------------------
  void runWithScene(Scene* scene);
  // Replaces the running scene through a fade of the given length through a colour. The incoming
  // scene runs from the start of the fade; touches are ignored until it has finished; the outgoing
  // scene stops at once and is released after the fade.
  void replaceScene(Scene* scene, double fadeSeconds, Color3B fadeColor);
  Scene* getRunningScene() const { return runningScene_.get(); }
  bool isTransitioning() const { return outgoingScene_ || fadeSeconds_ > 0; }
  // Called with the class name of the scene's layer whenever a scene starts running (the trace).
  std::function<void(Scene*)> onSceneStarted;

  // --- the frame loop -------------------------------------------------------------------------
  // One frame of dt seconds: actions, callbacks, the fade; then the release pool is drained.
  // Does nothing while the loop is stopped.
  void mainLoop(double dt);
  // The frame drawn into the director's renderer, what holds still under an open panel kept in a
  // canvas where the renderer has them (engine/BackdropCache.h).
  void drawFrame();
  // The frame drawn whole into another renderer (one that works out whether the picture changed).
  void drawFrame(Renderer& target) { drawFrame(target, Node::DrawState()); }
  // The frame drawn into a renderer, the tree visited from the root with that draw state.
  void drawFrame(Renderer& target, const Node::DrawState& root);
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
  double getAnimationInterval() const { return animationInterval_; }
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }
  // Virtual seconds for which the frames will certainly change nothing unless input comes: 0 while
  // a fade or an action runs or a callback is called every frame, the time until the next timed
  // callback otherwise, infinity when nothing waits at all. A window may sleep that long.
  double quietSecondsAhead() const;
  double getTotalTime() const { return totalTime_; }
  uint64_t getFrameCount() const { return frameCount_; }
  // Whether anyone ever draws the frames (the simulator does not): what only moves pictures may then
  // skip its arithmetic, though never its timing.
  void setFramesDrawn(bool drawn) { framesDrawn_ = drawn; }
  bool areFramesDrawn() const { return framesDrawn_; }

  // --- input ----------------------------------------------------------------------------------
  // Screen pixels, bottom-left origin. Ignored during a fade.
  void touchBegan(int id, Vec2 location);
  void touchMoved(int id, Vec2 location);
  void touchEnded(int id, Vec2 location);
  void touchCancelled(int id, Vec2 location);
  // Ignored during a fade, like touches.
  void keyPressed(KeyCode key);

  // --- what the game reaches ------------------------------------------------------------------
  Size getWinSize() const { return screenSize_; }
  void setWinSize(Size size) { screenSize_ = size; }
  Scheduler& getScheduler() { return scheduler_; }
  ActionManager& getActionManager() { return actionManager_; }
  TouchDispatcher& getTouchDispatcher() { return touchDispatcher_; }
  KeyDispatcher& getKeyDispatcher() { return keyDispatcher_; }
  TextureCache& getTextureCache() { return textureCache_; }
  Renderer& getRenderer() { return renderer_; }
  // Labels draw their text at steps of half this many output pixels, never below one: the design
  // grid of a pixel font, at whose multiples each of its pixels is a whole square on screen (one
  // or two pixels wide at the half steps between, none lost). 0 draws text at whatever size it has.
  void setTextPixelGrid(float pixels) { textPixelGrid_ = pixels; }
  float getTextPixelGrid() const { return textPixelGrid_; }
  const ServiceSet& services() const { return services_; }
  ProgressStore& store() const { return *services_.store; }
  AudioPlayer& audio() const { return *services_.audio; }
  AdService& ads() const { return *services_.ads; }
  Browser& browser() const { return *services_.browser; }
  DebugLog& log() const { return *services_.log; }
  RandomSource& random() const { return *services_.random; }
  LocalClock& localClock() const { return *services_.clock; }

 private:
  Touch* findTouch(int id);
  // Moves an active touch to its last location and forgets it; its last state, if it was active.
  std::optional<Touch> finishTouch(int id, Vec2 location);
  void finishTransition();

  static inline Director* current_ = nullptr;
  Renderer& renderer_;
  std::unique_ptr<BackdropCache> backdrop_;  // made on the first frame drawn
  ServiceSet services_;
  Size screenSize_;
  Scheduler scheduler_;
  ActionManager actionManager_;
  TouchDispatcher touchDispatcher_;
  KeyDispatcher keyDispatcher_;
  TextureCache textureCache_;
  RefPtr<Scene> runningScene_;
  RefPtr<Scene> outgoingScene_;
  float textPixelGrid_ = 0;
  double fadeSeconds_ = 0;
  double fadeElapsed_ = 0;
  Color3B fadeColor_;
  bool animating_ = true;
  bool displayStats_ = false;
  bool framesDrawn_ = true;
  double animationInterval_ = 1.0 / 60.0;
  double totalTime_ = 0;
  uint64_t frameCount_ = 0;
  std::vector<Touch> activeTouches_;
};

// Writes one debug log line through the current director, printf-style.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace eng
