#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Platform.h"
#include "engine/backends/web/WebRenderer.h"

namespace app {

// The browser: a WebGL canvas that fills the page at the device's pixel ratio, touches (several
// fingers), the mouse as finger 0 and the desktop keys from the DOM, the page's visibility as the
// background hook, and a frame loop on requestAnimationFrame.
//
// The game lays out for the canvas's pixel size at start, held upright on a phone or tablet (a
// landscape start lays out for the same screen turned to portrait); after a resize or a rotation that
// layout is kept and letterboxed, so turning the phone upright fills the screen. Frames are fixed
// 1/60 s steps: from real time with the desktop window's catch-up rule, or, for a script (or a fixed
// number of steps per animation frame), as many as fit in a slice of each animation frame, so a
// replay reaches the same state as the native headless app. As in the desktop window, a frame is
// drawn only when its signature says the picture changed (or the canvas was resized or shown again):
// an idle menu makes no draw calls.
class WebPlatform : public Platform {
 public:
  // Steps per animation frame whatever the clock says (0: real time; a script then runs as fast as
  // the browser allows). Set before the platform starts.
  static void setFixedStepsPerFrame(int steps);
  // Whether the frames come from a script (so they run ahead of real time).
  static void setReplaying(bool replaying);
  // Plays on a throwaway save in memory that starts from this text; the stored save is not touched.
  static void useThrowawaySave(std::string startText);

  static std::unique_ptr<WebPlatform> create(const eng::Size* screen, const PlatformSettings& settings,
                                             std::string* error);
  ~WebPlatform() override;

  eng::Size screen() const override { return screen_; }
  eng::Renderer& renderer() override { return *renderer_; }
  std::unique_ptr<eng::ProgressStore> openStore(const std::string& dataDir, eng::DebugLog& log) override;
  std::unique_ptr<eng::AudioPlayer> createAudio(const std::string& assetDir, eng::DebugLog& log) override;
  std::unique_ptr<eng::Browser> createBrowser(eng::DebugLog& log) override;
  std::unique_ptr<eng::Vibrator> createVibrator() override;
  std::unique_ptr<eng::SystemPreferences> createPreferences() override;
  std::unique_ptr<eng::ProgressBackup> createBackup(const std::string& dataDir, eng::ProgressStoreSlot& slot,
                                                    eng::DebugLog& log) override;
  bool showsAdCard() const override { return true; }
  long defaultSeed() const override;
  int run(PlatformClient& client) override;
  bool saveScreenshot(const std::string& path, std::string* error) override;
  void toggleFullscreen() override;

  // --- what the DOM's events call -------------------------------------------------------------
  void touch(TouchPhase phase, long identifier, double cssX, double cssY);
  void mouse(TouchPhase phase, double cssX, double cssY);
  void key(eng::KeyCode key);
  void visibility(bool hidden);
  void resized();
  void frame();

 private:
  WebPlatform(eng::Size screen, int contextHandle, std::unique_ptr<eng::WebRenderer> renderer, eng::DebugLog* log);
  eng::Vec2 cssToScreen(double cssX, double cssY) const;
  int fingerFor(long identifier, bool allocate);
  void finish();
  void reportLayout() const;
  // One game frame, counted.
  bool stepGameFrame();

  eng::Size screen_;
  int context_;
  std::unique_ptr<eng::WebRenderer> renderer_;
  eng::DebugLog* log_;
  PlatformClient* client_ = nullptr;
  eng::ProgressStore* store_ = nullptr;  // the one openStore made (then the slot it is in): flushed when a script ends
  double lastMs_ = 0;
  double backlogSeconds_ = 0;
  // Game frames stepped so far, told to the page each drawn frame: what its tests wait on.
  uint64_t gameFrames_ = 0;
  bool hidden_ = false;
  bool mouseDown_ = false;
  bool firstFrameDrawn_ = false;
  std::optional<uint64_t> shownSignature_;  // of the frame the canvas shows
  bool redrawNeeded_ = true;                // the canvas was resized or shown again
  bool finished_ = false;
  bool screenshotNoted_ = false;
  static constexpr int kMaxFingers = 10;
  struct FingerSlot {
    bool used = false;
    long identifier = 0;
  };
  std::array<FingerSlot, kMaxFingers> fingers_{};
};

}  // namespace app
