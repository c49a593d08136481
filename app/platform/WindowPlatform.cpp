#include "app/platform/WindowPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>

#include "app/InputScript.h"
#include "engine/backends/sdl/SdlAudioPlayer.h"
#include "engine/services/FileProgressStore.h"
#include "engine/services/SystemBrowser.h"
#include "game/shell/AppDelegate.h"

namespace app {

namespace {

// The window never runs more than this many game frames per drawn frame: after a stall the game
// slows down rather than jumping ahead.
constexpr int kMaxStepsPerDrawnFrame = 4;
constexpr double kMaxCatchUpSeconds = 0.25;
// A picture that has stood still this many frames while something still runs (a per-frame
// callback, an action that may show a change later) lets the loop doze: it waits for input (which
// wakes it at once) or a few frames' time, then runs the frames that went by in one pass. The
// longer the picture has stood, the longer the doze: three frames at first, up to a fifth of a
// second once it has stood two seconds (a paused run, a panel left open).
constexpr int kStillFramesBeforeDozing = 30;
constexpr int kFirstDozeFrames = 3;
constexpr int kLongestDozeFrames = 12;
constexpr int dozeFramesAfter(int stillFrames) {
  return std::clamp(stillFrames / 10, kFirstDozeFrames, kLongestDozeFrames);
}
// When the game says nothing can change for a while (nothing moves, the next timed callback is
// some way off), the loop sleeps until then at once, at most this long, and on waking runs every
// frame that went by so the game's clock keeps up.
constexpr int kMaxSleepFrames = 60;
// SDL's window events in the platform's terms.
class ListenerBridge : public eng::WindowListener {
 public:
  explicit ListenerBridge(PlatformClient& client) : client_(client) {}
  void onTouch(eng::WindowListener::TouchPhase phase, int id, eng::Vec2 p) override {
    client_.onTouch(static_cast<app::TouchPhase>(phase), id, p);
  }
  void onKey(eng::KeyCode key) override { client_.onKey(key); }
  void onQuit() override { client_.onQuit(); }
  void onEnterBackground() override { client_.onEnterBackground(); }
  void onEnterForeground() override { client_.onEnterForeground(); }

 private:
  PlatformClient& client_;
};
static_assert(int(eng::WindowListener::TouchPhase::Cancelled) == int(app::TouchPhase::Cancelled));

}  // namespace

std::unique_ptr<WindowPlatform> WindowPlatform::create(const eng::Size* screen, const PlatformSettings& settings,
                                                       std::string* error) {
  eng::SdlWindow::Options windowOptions;
  windowOptions.title = settings.title;
  windowOptions.iconFile = settings.iconFile;
  // The display's size is asked of the video system the window then keeps: started once, not a
  // second time for the window (each start opens the display and its input method again).
  const bool videoHeld = !screen && eng::SdlWindow::startVideo() == 0;
  windowOptions.screen = screen ? *screen : eng::SdlWindow::defaultScreenSizeForDisplay();
  game::AppDelegate::ContextAttributes bits = game::AppDelegate::contextAttributes();
  windowOptions.context = {bits.red, bits.green, bits.blue, bits.alpha, bits.depth, bits.stencil};
  std::unique_ptr<eng::SdlWindow> window = eng::SdlWindow::create(windowOptions, settings.log, error);
  if (videoHeld) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (!window) {
    if (error) *error += " (try --headless)";
    SDL_Quit();
    return nullptr;
  }
  return std::unique_ptr<WindowPlatform>(new WindowPlatform(windowOptions.screen, std::move(window)));
}

WindowPlatform::WindowPlatform(eng::Size screen, std::unique_ptr<eng::SdlWindow> window)
    : screen_(screen), window_(std::move(window)) {}

WindowPlatform::~WindowPlatform() {
  window_.reset();
  SDL_Quit();
}

std::unique_ptr<eng::ProgressStore> WindowPlatform::openStore(const std::string& dataDir, eng::DebugLog& log) {
  return eng::FileProgressStore::open(dataDir, log);
}

std::unique_ptr<eng::AudioPlayer> WindowPlatform::createAudio(const std::string& assetDir, eng::DebugLog& log) {
  // The sound system starts once the first frame is on the screen (see run).
  std::unique_ptr<eng::SdlAudioPlayer> player =
      eng::SdlAudioPlayer::create(assetDir, log, eng::SdlAudioPlayer::Output::DeviceWhenAsked);
  audioToOpen_ = player.get();
  return player;
}

std::unique_ptr<eng::Browser> WindowPlatform::createBrowser(eng::DebugLog& log) {
  return std::make_unique<eng::SystemBrowser>(log);
}

long WindowPlatform::defaultSeed() const { return static_cast<long>(std::time(nullptr)); }

int WindowPlatform::run(PlatformClient& client) {
  ListenerBridge listener(client);
  const double frequency = double(SDL_GetPerformanceFrequency());
  uint64_t last = SDL_GetPerformanceCounter();
  double backlog = 0;  // real time not yet turned into game frames
  std::optional<uint64_t> shownSignature;  // of the frame the window shows
  uint64_t shownWindowEvents = 0;
  int stillFrames = 0;  // game frames run since the picture last changed
  int sleptFrames = 0;  // the frames the loop chose to sleep through last: they all run now
  while (!client.isQuitting()) {
    if (window_->isMinimised()) {
      // In the background the loop is stopped: wait for the window to come back.
      openAudio();
      window_->waitEvents(listener, 100);
      last = SDL_GetPerformanceCounter();
      continue;
    }
    window_->pollEvents(listener);
    uint64_t now = SDL_GetPerformanceCounter();
    const int maxSteps = std::max(kMaxStepsPerDrawnFrame, sleptFrames + 1);
    backlog += std::min(std::max(kMaxCatchUpSeconds, maxSteps * kFrameSeconds), double(now - last) / frequency);
    last = now;
    sleptFrames = 0;
    int steps = 0;
    while (backlog >= kFrameSeconds && steps < maxSteps && !client.isQuitting()) {
      if (!client.stepFrame()) break;
      backlog -= kFrameSeconds;
      ++steps;
    }
    if (steps == maxSteps) backlog = std::min(backlog, kFrameSeconds);
    if (client.isQuitting()) break;
    // A frame that would show what the window already shows is neither drawn nor presented (an
    // idle menu costs next to nothing). A window event (shown, exposed, resized: what a compositor
    // sends when it lost the picture) redraws anyway.
    std::optional<uint64_t> signature = client.frameSignature();
    bool unchanged = signature && shownSignature && *signature == *shownSignature &&
                     window_->windowEventCount() == shownWindowEvents;
    if (!unchanged) {
      const bool windowEvent = window_->windowEventCount() != shownWindowEvents;
      // Where the window still shows the frame walked before this one and only part of the picture
      // changed (a countdown on a still panel), only that part is drawn and shown.
      std::optional<SDL_Rect> part;
      if (signature && shownSignature && !windowEvent && window_->canPresentPart())
        part = window_->renderer().limitNextFrameTo(client.changedArea());
      client.drawFrame();
      window_->renderer().limitNextFrameTo(std::nullopt);
      bool shown = true;
      if (part) shown = window_->presentPart(*part);
      else window_->present();
      openAudio();
      // A part that could not be shown leaves the window's picture unknown, and so does the frame
      // after a window event: OpenGL's buffers can take a frame to follow a new window size, and
      // that frame may show the picture where the old size had it. The next frame is drawn whole,
      // at once.
      shownSignature = shown && !windowEvent ? signature : std::nullopt;
      shownWindowEvents = window_->windowEventCount();
      stillFrames = 0;
    } else {
      stillFrames = std::min(stillFrames + steps, 1 << 20);
    }
    // Frames until something could change: the frame that fires the next timed callback is the
    // first whose time reaches it.
    const double quiet = signature && shownSignature ? client.quietSecondsAhead() : 0;
    const int quietFrames = quiet >= kMaxSleepFrames * kFrameSeconds
                                ? kMaxSleepFrames
                                : static_cast<int>(std::ceil(quiet / kFrameSeconds - 1e-6));
    if (quietFrames > 1 || stillFrames >= kStillFramesBeforeDozing) {
      const int frames = quietFrames > 1 ? quietFrames : dozeFramesAfter(stillFrames);
      const double due = double(frames) * kFrameSeconds - backlog;
      const double spent = double(SDL_GetPerformanceCounter() - last) / frequency;
      if (due > spent) window_->waitEvents(listener, static_cast<int>(std::ceil((due - spent) * 1000.0)));
      sleptFrames = frames;
      continue;
    }
    // Vsync paces the loop where the display has it; where presenting does not wait (a virtual
    // display, a driver without vsync) the loop sleeps out the rest of the frame itself.
    double spent = double(SDL_GetPerformanceCounter() - last) / frequency;
    if (spent < kFrameSeconds) SDL_Delay(static_cast<uint32_t>((kFrameSeconds - spent) * 1000.0));
  }
  return 0;
}

void WindowPlatform::openAudio() {
  if (!audioToOpen_) return;
  audioToOpen_->openDevice();
  audioToOpen_ = nullptr;
}

bool WindowPlatform::saveScreenshot(const std::string& path, std::string* error) {
  return window_->renderer().saveScreenshot(path, error);
}

}  // namespace app
