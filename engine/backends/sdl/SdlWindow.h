#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <string>

#include "engine/Touch.h"
#include "engine/Types.h"
#include "engine/backends/sdl/GlxSubBufferCopy.h"
#include "engine/backends/sdl/SdlRenderer.h"

namespace eng {

class DebugLog;

// What the window reports, already in the engine's terms: touches in screen pixels (bottom-left
// origin, through the letterbox), keys, and the application's life.
class WindowListener {
 public:
  enum class TouchPhase { Began, Moved, Ended, Cancelled };
  virtual ~WindowListener() = default;
  virtual void onTouch(TouchPhase phase, int id, Vec2 screenPoint) = 0;
  virtual void onKey(KeyCode key) = 0;
  virtual void onQuit() = 0;
  virtual void onEnterBackground() = 0;
  virtual void onEnterForeground() = 0;
};

// The desktop window: an SDL window with its renderer, the engine's renderer on it, the letterbox
// that keeps the screen's size whatever the window's, and the translation of SDL's events. The mouse
// is finger 0; real touch screens give fingers 1 and up.
class SdlWindow {
 public:
  struct ContextBits {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 16, stencil = 8;
  };
  struct Options {
    std::string title;
    Size screen{540, 960};  // the director's screen; the window starts at this size
    ContextBits context;
    std::string iconFile;  // a PNG for the window's icon; none when empty or unreadable
  };

  // The default screen: 540x960, or the largest 9:16 size that fits the usable display area.
  static Size defaultScreenSize(int usableWidth, int usableHeight);
  // Asks the display (needs the video subsystem; starts it when asked first).
  static Size defaultScreenSizeForDisplay();
  // SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) as the window needs it (0, or SDL's error);
  // each start is ended by SDL_QuitSubSystem of the same.
  static int startVideo();

  // Null with *error when no window can be opened (no display).
  static std::unique_ptr<SdlWindow> create(const Options& options, DebugLog* log, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Hands every pending event to the listener.
  void pollEvents(WindowListener& listener);
  // Waits for the next event (while minimised, to use no CPU), then hands all pending ones over.
  void waitEvents(WindowListener& listener, int timeoutMs);
  void present();
  // Whether presentPart can show part of the output alone: SDL's software renderer updates part of
  // its window surface, OpenGL on X11 copies part of its back buffer where the display can.
  bool canPresentPart() const { return softwareSurface_ || subBufferCopy_; }
  // Shows what was drawn inside `outputPixels` and leaves the rest of the window as it is: after a
  // frame drawn only there (SdlRenderer::limitNextFrameTo) over what the window showed. False when
  // it could not, and what the window shows is not known.
  bool presentPart(const SDL_Rect& outputPixels);
  void toggleFullscreen();
  bool isFullscreen() const;
  bool isMinimised() const { return minimised_; }
  // How many window events that lose the picture (shown, exposed, resized, restored) have
  // arrived: what is on screen must be drawn again when this moves.
  uint64_t windowEventCount() const { return windowEvents_; }
  bool hasVsync() const { return vsync_; }

  SdlRenderer& renderer() { return *renderer_; }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  SdlWindow() = default;
  void handle(const SDL_Event& event, WindowListener& listener);
  Vec2 windowToScreen(float windowX, float windowY) const;
  Vec2 fingerToScreen(float normalisedX, float normalisedY) const;
  int touchIdFor(SDL_FingerID finger, bool allocate);
  void releaseTouchId(SDL_FingerID finger);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  bool videoStarted_ = false;
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // where the window was before fullscreen, to go back to
  bool mouseDown_ = false;
  bool minimised_ = false;
  uint64_t windowEvents_ = 0;
  bool vsync_ = false;
  bool softwareSurface_ = false;  // the software renderer draws into the window's surface
  std::unique_ptr<GlxSubBufferCopy> subBufferCopy_;
  static constexpr int kMaxFingers = 10;
  struct FingerSlot {
    bool used = false;
    SDL_FingerID finger = 0;
  };
  std::array<FingerSlot, kMaxFingers> fingers_{};
};

}  // namespace eng
