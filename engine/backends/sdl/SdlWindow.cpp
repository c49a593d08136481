#include "engine/backends/sdl/SdlWindow.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Services.h"
#include "engine/backends/sdl/PngFile.h"

namespace eng {

namespace {

// SDL's keys to the engine's. F11 is the window's own (fullscreen) but is reported like the others.
struct KeyMapping {
  SDL_Keycode sdl;
  KeyCode key;
};
constexpr KeyMapping kKeys[] = {
    {SDLK_LEFT, KeyCode::Left},     {SDLK_UP, KeyCode::Up},          {SDLK_RIGHT, KeyCode::Right},
    {SDLK_1, KeyCode::Digit1},      {SDLK_KP_1, KeyCode::Digit1},    {SDLK_2, KeyCode::Digit2},
    {SDLK_KP_2, KeyCode::Digit2},   {SDLK_3, KeyCode::Digit3},       {SDLK_KP_3, KeyCode::Digit3},
    {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_RETURN, KeyCode::Return},  {SDLK_KP_ENTER, KeyCode::Return},
    {SDLK_p, KeyCode::P},           {SDLK_F11, KeyCode::F11},
};

constexpr int kDefaultUnits = 60;  // 9:16 units of the default 540x960 screen

// The window events after which what the window shows must be drawn again: the compositor lost or
// rescaled the picture. Focus, the pointer entering or leaving and moves leave it as it was.
bool losesPicture(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      return true;
    default:
      return false;
  }
}

}  // namespace

Size SdlWindow::defaultScreenSize(int usableWidth, int usableHeight) {
  int units = std::min({kDefaultUnits, usableWidth / 9, usableHeight / 16});
  if (units < 1) units = kDefaultUnits;  // nothing sensible to fit: keep the default
  return Size(float(9 * units), float(16 * units));
}

int SdlWindow::startVideo() {
  // The window takes keys and the pointer, never typed text, so the input method Xlib opens with the
  // video system need not read the locale's table of compose sequences (thousands of lines parsed
  // at every start: about 10 ms here, a quarter of a windowed start). A table the player names in
  // XCOMPOSEFILE is read as ever; the variable goes again as soon as the video system is up, so the
  // programs the game starts (the browser) get the environment as it was.
  const bool composeSkipped = !std::getenv("XCOMPOSEFILE") && ::setenv("XCOMPOSEFILE", "/dev/null", 0) == 0;
  const int started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (composeSkipped) ::unsetenv("XCOMPOSEFILE");
  return started;
}

Size SdlWindow::defaultScreenSizeForDisplay() {
  if (startVideo() != 0) return defaultScreenSize(0, 0);
  SDL_Rect usable{};
  Size size = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? defaultScreenSize(usable.w, usable.h)
                                                          : defaultScreenSize(0, 0);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return size;
}

std::unique_ptr<SdlWindow> SdlWindow::create(const Options& options, DebugLog* log, std::string* error) {
  std::unique_ptr<SdlWindow> window(new SdlWindow());
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  if (startVideo() != 0) return fail("cannot start the video system");
  window->videoStarted_ = true;
  // With no display SDL quietly falls back to drawing nowhere; a window nobody can see is an error,
  // unless that driver was asked for by name.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    if (error) *error = "there is no display to open a window on";
    return nullptr;
  }
  // The drawing context the game asks for, set before any window exists.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, options.context.red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, options.context.green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, options.context.blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, options.context.alpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.context.depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, options.context.stencil);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // Where SDL's software renderer draws the window (asked for, or no other), it hands its picture to
  // the window system directly (X11 shared memory) rather than through an OpenGL texture: a machine
  // drawing in software gains nothing from OpenGL, and on one without a GPU that texture was drawn
  // again by Mesa's software rasteriser at every present. The accelerated renderers are unaffected.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  int w = static_cast<int>(options.screen.width), h = static_cast<int>(options.screen.height);
  window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window->window_) return fail("cannot open a window");
  if (!options.iconFile.empty()) {
    std::string reason;
    if (SDL_Surface* icon = loadPngFile(options.iconFile, &reason)) {
      SDL_SetWindowIcon(window->window_, icon);
      SDL_FreeSurface(icon);
    } else if (log) {
      log->write("The window has no icon: cannot read " + options.iconFile + ": " + reason);
    }
  }
  window->sdlRenderer_ =
      SDL_CreateRenderer(window->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!window->sdlRenderer_) window->sdlRenderer_ = SDL_CreateRenderer(window->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!window->sdlRenderer_) return fail("cannot draw into the window");
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(window->sdlRenderer_, &info) == 0) {
    window->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    if (log) log->write(std::string("Drawing with SDL's ") + info.name + " renderer");
    window->softwareSurface_ = std::string(info.name) == "software";
    if (std::string(info.name) == "opengl") window->subBufferCopy_ = GlxSubBufferCopy::create(window->window_);
  }
  window->renderer_ = SdlRenderer::createForRenderer(window->sdlRenderer_, options.screen, log);
  return window;
}

SdlWindow::~SdlWindow() {
  renderer_.reset();  // its textures belong to the SDL renderer
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::present() { SDL_RenderPresent(sdlRenderer_); }

bool SdlWindow::presentPart(const SDL_Rect& part) {
  SDL_RenderFlush(sdlRenderer_);
  if (softwareSurface_) return SDL_UpdateWindowSurfaceRects(window_, &part, 1) == 0;
  int w = 0, h = 0;
  if (!subBufferCopy_ || SDL_GetRendererOutputSize(sdlRenderer_, &w, &h) != 0) return false;
  subBufferCopy_->copy(part, h);
  return true;
}

bool SdlWindow::isFullscreen() const { return fullscreen_; }

// Fullscreen is a borderless window over the whole display, made by hand: SDL's own desktop
// fullscreen waits for a window manager to resize the window, and without one (a bare X server, a
// kiosk) the window kept its size while SDL drew for the whole desktop, and never came back.
void SdlWindow::toggleFullscreen() {
  if (!fullscreen_) {
    SDL_Rect display{};
    int index = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0 || display.w <= 0 || display.h <= 0) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_RaiseWindow(window_);
    fullscreen_ = true;
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    fullscreen_ = false;
  }
  renderer_->updateOutputSize();
}

Vec2 SdlWindow::windowToScreen(float windowX, float windowY) const {
  // Window coordinates are points; the output may have more pixels (high-density displays).
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
  float sx = ww > 0 ? float(ow) / float(ww) : 1, sy = wh > 0 ? float(oh) / float(wh) : 1;
  return renderer_->letterbox().toScreen(Vec2(windowX * sx, windowY * sy));
}

Vec2 SdlWindow::fingerToScreen(float normalisedX, float normalisedY) const {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
  return renderer_->letterbox().toScreen(Vec2(normalisedX * float(ow), normalisedY * float(oh)));
}

int SdlWindow::touchIdFor(SDL_FingerID finger, bool allocate) {
  for (int i = 0; i < kMaxFingers; ++i)
    if (fingers_[size_t(i)].used && fingers_[size_t(i)].finger == finger) return i + 1;
  if (!allocate) return -1;
  for (int i = 0; i < kMaxFingers; ++i) {
    if (!fingers_[size_t(i)].used) {
      fingers_[size_t(i)] = FingerSlot{true, finger};
      return i + 1;
    }
  }
  return -1;  // more fingers than the game could use
}

void SdlWindow::releaseTouchId(SDL_FingerID finger) {
  for (FingerSlot& slot : fingers_)
    if (slot.used && slot.finger == finger) slot = FingerSlot{};
}

void SdlWindow::pollEvents(WindowListener& listener) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, listener);
}

void SdlWindow::waitEvents(WindowListener& listener, int timeoutMs) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs)) {
    handle(event, listener);
    pollEvents(listener);
  }
}

void SdlWindow::handle(const SDL_Event& event, WindowListener& listener) {
  using Phase = WindowListener::TouchPhase;
  switch (event.type) {
    case SDL_QUIT:
      listener.onQuit();
      break;
    case SDL_WINDOWEVENT:
      if (losesPicture(event.window.event)) ++windowEvents_;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          renderer_->updateOutputSize();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!minimised_) {
            minimised_ = true;
            listener.onEnterBackground();
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (minimised_) {
            minimised_ = false;
            listener.onEnterForeground();
          }
          break;
        case SDL_WINDOWEVENT_CLOSE:
          listener.onQuit();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touch screens also make mouse events; those fingers arrive as themselves below.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      if (mouseDown_) listener.onTouch(Phase::Cancelled, 0, windowToScreen(float(event.button.x), float(event.button.y)));
      mouseDown_ = true;
      listener.onTouch(Phase::Began, 0, windowToScreen(float(event.button.x), float(event.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      listener.onTouch(Phase::Moved, 0, windowToScreen(float(event.motion.x), float(event.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      listener.onTouch(Phase::Ended, 0, windowToScreen(float(event.button.x), float(event.button.y)));
      break;
    case SDL_FINGERDOWN: {
      int id = touchIdFor(event.tfinger.fingerId, true);
      if (id > 0) listener.onTouch(Phase::Began, id, fingerToScreen(event.tfinger.x, event.tfinger.y));
      break;
    }
    case SDL_FINGERMOTION: {
      int id = touchIdFor(event.tfinger.fingerId, false);
      if (id > 0) listener.onTouch(Phase::Moved, id, fingerToScreen(event.tfinger.x, event.tfinger.y));
      break;
    }
    case SDL_FINGERUP: {
      int id = touchIdFor(event.tfinger.fingerId, false);
      if (id > 0) listener.onTouch(Phase::Ended, id, fingerToScreen(event.tfinger.x, event.tfinger.y));
      releaseTouchId(event.tfinger.fingerId);
      break;
    }
    case SDL_KEYDOWN: {
      if (event.key.repeat) break;  // a held key acts once
      for (const KeyMapping& mapping : kKeys) {
        if (mapping.sdl == event.key.keysym.sym) {
          listener.onKey(mapping.key);
          break;
        }
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace eng
