#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Renderer.h"
#include "engine/Services.h"
#include "engine/Touch.h"
#include "engine/Types.h"

namespace eng {
class ProgressStoreSlot;
}

namespace app {

struct AppOptions;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// What a platform calls back: the input as it arrives (touches in screen pixels, bottom-left origin,
// already through any letterbox), the application's life, and the app's frames when they are due.
class PlatformClient {
 public:
  virtual ~PlatformClient() = default;
  virtual void onTouch(TouchPhase phase, int id, eng::Vec2 screenPoint) = 0;
  virtual void onKey(eng::KeyCode key) = 0;
  virtual void onQuit() = 0;
  virtual void onEnterBackground() = 0;
  virtual void onEnterForeground() = 0;
  // One game frame of kFrameSeconds, with the scripted input due at it delivered first. False, and
  // no frame run, when that input (or anything before) asked to quit.
  virtual bool stepFrame() = 0;
  virtual void drawFrame() = 0;
  // A number that changes whenever the frame drawFrame() would draw changes (and stays when the game
  // stands still), worked out without drawing; none when the client cannot tell.
  virtual std::optional<uint64_t> frameSignature() { return std::nullopt; }
  // Where on the screen (screen pixels) the frame last given a signature can differ from the one
  // given a signature before it; none when the client cannot tell or it may differ anywhere.
  virtual std::optional<eng::Rect> changedArea() { return std::nullopt; }
  // Seconds for which the coming frames will certainly change nothing unless input arrives (no
  // action, fade, per-frame callback or scripted input before then): a window may sleep through
  // them. 0 when the client cannot tell.
  virtual double quietSecondsAhead() { return 0; }
  virtual bool isQuitting() const = 0;
};

// Where the game runs: the desktop window, the offscreen headless mode or the browser. Each
// supplies the screen and what draws it, the services that talk to the outside world, and the frame
// loop; the app is the same on all of them.
class Platform {
 public:
  virtual ~Platform() = default;

  // The screen the game lays out for, fixed for the whole run.
  virtual eng::Size screen() const = 0;
  virtual eng::Renderer& renderer() = 0;

  // The services, made when the app asks for them (in its order, so the log reads the same).
  virtual std::unique_ptr<eng::ProgressStore> openStore(const std::string& dataDir, eng::DebugLog& log) = 0;
  virtual std::unique_ptr<eng::AudioPlayer> createAudio(const std::string& assetDir, eng::DebugLog& log) = 0;
  virtual std::unique_ptr<eng::Browser> createBrowser(eng::DebugLog& log) = 0;
  // The device's extras. The desktop's (the defaults): no vibration, no reduced-motion query, and
  // backups as files beside the save; the browser has its own. The backup replaces the store in
  // the slot when it restores.
  virtual std::unique_ptr<eng::Vibrator> createVibrator();
  virtual std::unique_ptr<eng::SystemPreferences> createPreferences();
  virtual std::unique_ptr<eng::ProgressBackup> createBackup(const std::string& dataDir, eng::ProgressStoreSlot& slot,
                                                            eng::DebugLog& log);
  // Whether a shown ad raises the ad card over the game (never headless: nothing would see it).
  virtual bool showsAdCard() const = 0;
  // The seed when none is given: fixed where runs must repeat, the clock elsewhere.
  virtual long defaultSeed() const = 0;

  // Runs frames until the client quits. Native platforms return then; the browser's loop is driven
  // by the page and this call does not come back.
  virtual int run(PlatformClient& client) = 0;

  // Writes what was drawn last as a PNG; false with *error when it cannot.
  virtual bool saveScreenshot(const std::string& path, std::string* error) = 0;
  virtual void toggleFullscreen() {}
};

// What a platform needs to start.
struct PlatformSettings {
  std::string title;
  std::string iconFile;  // the window's icon (a PNG); the window opens without one when it is missing
  eng::DebugLog* log = nullptr;
};

// The platform this build and these options run on; null with *error when it cannot start.
std::unique_ptr<Platform> createPlatform(const AppOptions& options, const PlatformSettings& settings,
                                         std::string* error);

}  // namespace app
