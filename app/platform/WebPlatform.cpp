/*
 * Runs the game inside a browser page. DOM events and animation frames reach free callback
 * functions, which pass them to the WebPlatform given as their user data, and that turns them into
 * calls on the PlatformClient. The constructor registers the listeners before run() sets the
 * client, so input that comes earlier is dropped. Each animation frame steps the game by one of
 * three pacing rules, draws only if the picture may have changed, and stops the loop once the
 * client is quitting. The pacing and throwaway-save settings are file-wide variables, so they have
 * to be set before the platform uses them.
 */
#include "app/platform/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "app/AppOptions.h"
#include "app/InputScript.h"
#include "engine/backends/web/WebServices.h"
#include "engine/backends/web/WebDeviceServices.h"
#include "engine/services/ProgressStoreSlot.h"

extern "C" {
void tarnwold_first_frame();
void tarnwold_game_frames(double frames);
void tarnwold_console_log(const char* line);
void tarnwold_script_finished();
void tarnwold_canvas_wanted_size(int* width, int* height);
int tarnwold_prefers_portrait();
void tarnwold_layout_changed(int screenWidth, int screenHeight, int outputWidth, int outputHeight, int x, int y,
                             int width, int height);
}

namespace app {

namespace {

constexpr const char* kCanvas = "#canvas";
// The desktop window's catch-up rule: at most this many game frames per drawn frame, and never more
// than this much real time owed.
constexpr int kMaxStepsPerDrawnFrame = 4;
// With frames of 1/60 s this is 15 frames of debt at most from one animation frame, however long
// the page stalled.
constexpr double kMaxCatchUpSeconds = 0.25;
// A replay's share of each animation frame, so the page stays responsive while it runs ahead.
constexpr double kReplaySliceMs = 12;

// Above 0 this overrides both the replay and the clock rule in frame(); 0 leaves the choice to
// them.
int fixedStepsPerFrame = 0;
bool replaying = false;
// Whether a value is present, not what it says, makes openStore() pick the throwaway save.
std::optional<std::string> throwawayStart;

// The DOM's key names to the game's keys.
struct KeyName {
  const char* name;
  eng::KeyCode key;
};
// Names are compared exactly, case included, so P needs both spellings to work with Shift or Caps
// Lock.
constexpr KeyName kKeys[] = {
    {"ArrowLeft", eng::KeyCode::Left}, {"ArrowUp", eng::KeyCode::Up},       {"ArrowRight", eng::KeyCode::Right},
    {"1", eng::KeyCode::Digit1},       {"2", eng::KeyCode::Digit2},         {"3", eng::KeyCode::Digit3},
    {"Escape", eng::KeyCode::Escape},  {"Enter", eng::KeyCode::Return},     {"p", eng::KeyCode::P},
    {"P", eng::KeyCode::P},            {"F11", eng::KeyCode::F11},
};

WebPlatform* self(void* userData) { return static_cast<WebPlatform*>(userData); }

// One browser event can carry several fingers, and its single type gives the phase for all that
// changed.
EM_BOOL onTouch(int eventType, const EmscriptenTouchEvent* event, void* userData) {
  TouchPhase phase = eventType == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                     : eventType == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                     : eventType == EMSCRIPTEN_EVENT_TOUCHEND  ? TouchPhase::Ended
                                                               : TouchPhase::Cancelled;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& t = event->touches[i];
    // The list also holds fingers that are down but had no part in this event; passing them on
    // would, say, end a finger still resting when another one lifts.
    if (t.isChanged) self(userData)->touch(phase, t.identifier, double(t.targetX), double(t.targetY));
  }
  return EM_TRUE;  // no scrolling, zooming or mouse events made up from the touch
}

EM_BOOL onMouse(int eventType, const EmscriptenMouseEvent* event, void* userData) {
  // Presses and releases count for the main button only. A move reports no button change, so it
  // passes here and mouse() decides whether a drag is on.
  if (event->button != 0 && eventType != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  TouchPhase phase = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN   ? TouchPhase::Began
                     : eventType == EMSCRIPTEN_EVENT_MOUSEMOVE ? TouchPhase::Moved
                                                               : TouchPhase::Ended;
  self(userData)->mouse(phase, double(event->targetX), double(event->targetY));
  return eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;  // no text selection from a drag
}

// Returning true suppresses the browser's own action, so it is done only for keys in the table;
// the others keep their usual effect on the page.
EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void* userData) {
  if (event->repeat) return EM_FALSE;  // a held key acts once
  for (const KeyName& k : kKeys) {
    if (std::strcmp(event->key, k.name) == 0) {
      self(userData)->key(k.key);
      return EM_TRUE;
    }
  }
  return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* userData) {
  self(userData)->visibility(event->hidden != 0);
  return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* userData) {
  self(userData)->resized();
  return EM_FALSE;
}

void onFrame(void* userData) { self(userData)->frame(); }

// Sets the canvas's drawing buffer, not its CSS size, and gives the same numbers back to the
// caller for the renderer.
void sizeCanvas(int& width, int& height) {
  tarnwold_canvas_wanted_size(&width, &height);
  emscripten_set_canvas_element_size(kCanvas, width, height);
}

}  // namespace

// A negative count becomes 0, which turns the fixed pace off instead of stopping the game.
void WebPlatform::setFixedStepsPerFrame(int steps) { fixedStepsPerFrame = std::max(0, steps); }
void WebPlatform::setReplaying(bool value) { replaying = value; }
void WebPlatform::useThrowawaySave(std::string startText) { throwawayStart = std::move(startText); }

std::unique_ptr<WebPlatform> WebPlatform::create(const eng::Size* screen, const PlatformSettings& settings,
                                                 std::string* error) {
  int width = 0, height = 0;
  // The canvas gets its size before the context is made, because the layout and the renderer below
  // are both built from these numbers.
  sizeCanvas(width, height);
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // An opaque canvas keeps the page behind it from showing through where the drawn alpha is below
  // one.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.premultipliedAlpha = EM_FALSE;
  attributes.majorVersion = 1;
  attributes.minorVersion = 0;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  // A failed creation gives zero or a negative code, so only positive handles are contexts.
  if (context <= 0) {
    if (error) *error = "WebGL is not available";
    tarnwold_console_log("tarnwold: WebGL is not available");
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  // The game lays out for the canvas as it is at start, upright on a phone held sideways.
  eng::Size layout = screen ? *screen : eng::Size(float(width), float(height));
  // A canvas of 800x400 gives a layout of 400x800 here, while the renderer's output stays 800x400
  // and the letterbox fits one into the other. A size asked for in the options is never turned.
  if (!screen && width > height && tarnwold_prefers_portrait()) layout = eng::Size(float(height), float(width));
  std::unique_ptr<eng::WebRenderer> renderer = eng::WebRenderer::create(layout, width, height, settings.log);
  if (!renderer) {
    if (error) *error = "cannot draw with WebGL";
    // No platform object exists yet whose destructor would release the context, so it is done by
    // hand.
    emscripten_webgl_destroy_context(context);
    return nullptr;
  }
  std::unique_ptr<WebPlatform> platform(new WebPlatform(layout, int(context), std::move(renderer), settings.log));
  platform->reportLayout();
  return platform;
}

WebPlatform::WebPlatform(eng::Size screen, int contextHandle, std::unique_ptr<eng::WebRenderer> renderer,
                         eng::DebugLog* log)
    : screen_(screen), context_(contextHandle), renderer_(std::move(renderer)), log_(log) {
  // The browser side keeps this raw pointer for every callback, so the object must stay at its
  // address until the destructor has removed the listeners.
  emscripten_set_touchstart_callback(kCanvas, this, EM_FALSE, onTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_FALSE, onTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_FALSE, onTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_FALSE, onTouch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_FALSE, onMouse);
  // Moves and the release anywhere on the page, so a drag that leaves the canvas still ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
}

WebPlatform::~WebPlatform() {
  // Listeners go first so that no event reaches an object being torn down, and the renderer goes
  // while its WebGL context still exists.
  emscripten_html5_remove_all_event_listeners();
  renderer_.reset();
  emscripten_webgl_destroy_context(context_);
}

std::unique_ptr<eng::ProgressStore> WebPlatform::openStore(const std::string&, eng::DebugLog& log) {
  std::unique_ptr<eng::WebProgressStore> store =
      throwawayStart ? eng::WebProgressStore::openThrowaway(log, *throwawayStart) : eng::WebProgressStore::open(log);
  // The caller owns the store; this plain pointer is kept for the flush in finish() and must not
  // be used after the store is gone.
  store_ = store.get();
  return store;
}

std::unique_ptr<eng::Vibrator> WebPlatform::createVibrator() { return std::make_unique<eng::WebVibrator>(); }

std::unique_ptr<eng::SystemPreferences> WebPlatform::createPreferences() {
  return std::make_unique<eng::WebSystemPreferences>();
}

std::unique_ptr<eng::ProgressBackup> WebPlatform::createBackup(const std::string&, eng::ProgressStoreSlot& slot,
                                                               eng::DebugLog& log) {
  // From here finish() flushes through the slot. Keeping the pointer from openStore() would leave
  // it dangling once a restore had swapped the store.
  store_ = &slot;  // a restore replaces the store the slot holds
  return std::make_unique<eng::WebProgressBackup>(slot, log);
}

std::unique_ptr<eng::AudioPlayer> WebPlatform::createAudio(const std::string& assetDir, eng::DebugLog& log) {
  return std::make_unique<eng::WebAudioPlayer>(assetDir, log);
}

std::unique_ptr<eng::Browser> WebPlatform::createBrowser(eng::DebugLog& log) {
  return std::make_unique<eng::WebBrowser>(log);
}

// The clock counts whole seconds, so two starts within the same second get the same seed.
long WebPlatform::defaultSeed() const { return static_cast<long>(std::time(nullptr)); }

// Reports success without writing, so a script goes on past its screenshot lines. The flag limits
// the log to one note per platform.
bool WebPlatform::saveScreenshot(const std::string&, std::string*) {
  // The page's own tools take pictures of the canvas; a script's screenshot lines pass.
  if (!screenshotNoted_ && log_) log_->write("Screenshots of scripts are not written in the browser");
  screenshotNoted_ = true;
  return true;
}

// Browsers grant fullscreen only in answer to a user's action; the true flag lets a refused
// request wait for the next such event.
void WebPlatform::toggleFullscreen() {
  EmscriptenFullscreenChangeEvent state;
  if (emscripten_get_fullscreen_status(&state) == EMSCRIPTEN_RESULT_SUCCESS && state.isFullscreen)
    emscripten_exit_fullscreen();
  else
    emscripten_request_fullscreen(kCanvas, EM_TRUE);
}

// --- input ---------------------------------------------------------------------------------------

eng::Vec2 WebPlatform::cssToScreen(double cssX, double cssY) const {
  double cssWidth = 0, cssHeight = 0;
  int width = 0, height = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  emscripten_get_canvas_element_size(kCanvas, &width, &height);
  // A canvas 1080 pixels wide shown at 540 CSS pixels gives a factor of 2, so CSS x 100 is pixel
  // 200 before the letterbox is taken off. A canvas with no CSS size uses 1, which avoids a
  // division by zero.
  double sx = cssWidth > 0 ? width / cssWidth : 1, sy = cssHeight > 0 ? height / cssHeight : 1;
  return renderer_->letterbox().toScreen(eng::Vec2(float(cssX * sx), float(cssY * sy)));
}

// Maps the browser's arbitrary touch identifiers to ids from 1 to kMaxFingers, or -1 for none.
// Known identifiers are looked up before a slot is taken, so one finger never holds two.
int WebPlatform::fingerFor(long identifier, bool allocate) {
  for (int i = 0; i < kMaxFingers; ++i)
    if (fingers_[size_t(i)].used && fingers_[size_t(i)].identifier == identifier) return i + 1;
  if (!allocate) return -1;
  for (int i = 0; i < kMaxFingers; ++i) {
    if (!fingers_[size_t(i)].used) {
      fingers_[size_t(i)] = FingerSlot{true, identifier};
      return i + 1;
    }
  }
  return -1;  // more fingers than the game could use
}

void WebPlatform::touch(TouchPhase phase, long identifier, double cssX, double cssY) {
  if (!client_ || finished_) return;
  // Fingers are 1 and up, as on the desktop; the mouse is 0.
  int id = fingerFor(identifier, phase == TouchPhase::Began);
  // Drops a finger that found no free slot when it went down, and with it its later moves and
  // release.
  if (id < 0) return;
  client_->onTouch(phase, id, cssToScreen(cssX, cssY));
  // The slot is freed only after the client has heard the end, and its id can then go to the next
  // finger.
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) fingers_[size_t(id - 1)] = FingerSlot{};
}

void WebPlatform::mouse(TouchPhase phase, double cssX, double cssY) {
  if (!client_ || finished_) return;
  if (phase == TouchPhase::Began) {
    // A press while one is already held means its release was missed; cancelling the old one first
    // keeps two presses from overlapping under id 0.
    if (mouseDown_) client_->onTouch(TouchPhase::Cancelled, 0, cssToScreen(cssX, cssY));
    mouseDown_ = true;
  } else if (!mouseDown_) {
    // The move and release listeners cover the whole document, so plain hovering and clicks begun
    // outside the canvas arrive too and stop here.
    return;
  } else if (phase == TouchPhase::Ended) {
    mouseDown_ = false;
  }
  client_->onTouch(phase, 0, cssToScreen(cssX, cssY));
}

void WebPlatform::key(eng::KeyCode key) {
  if (client_ && !finished_) client_->onKey(key);
}

void WebPlatform::visibility(bool hidden) {
  // A repeated report of the same state is ignored, so the client's background and foreground
  // calls alternate.
  if (!client_ || hidden == hidden_) return;
  hidden_ = hidden;
  if (hidden) {
    client_->onEnterBackground();
  } else {
    lastMs_ = 0;  // the time away is not owed to the game
    redrawNeeded_ = true;
    client_->onEnterForeground();
  }
}

void WebPlatform::resized() {
  int width = 0, height = 0;
  sizeCanvas(width, height);
  // Only the output size changes; screen_, the size the game was laid out for, stays as it was at
  // start and the letterbox absorbs the difference.
  renderer_->setOutputSize(width, height);
  redrawNeeded_ = true;  // a resized canvas has lost its picture
  reportLayout();
}

void WebPlatform::reportLayout() const {
  const eng::Letterbox& box = renderer_->letterbox();
  int width = 0, height = 0;
  emscripten_get_canvas_element_size(kCanvas, &width, &height);
  // Adding 0.5 before the cast rounds to the nearest pixel: an offset of 67.5 is reported as 68,
  // and a width of 540 at scale 0.75 as 405.
  tarnwold_layout_changed(int(screen_.width), int(screen_.height), width, height, int(box.offsetX + 0.5f),
                          int(box.offsetY + 0.5f), int(screen_.width * box.scale + 0.5f),
                          int(screen_.height * box.scale + 0.5f));
}

// --- frames --------------------------------------------------------------------------------------

int WebPlatform::run(PlatformClient& client) {
  // Stored before the loop starts, since frame() uses it unchecked. It is a borrowed pointer, so
  // the client must outlive the loop.
  client_ = &client;
  // requestAnimationFrame drives the loop; this call does not come back, and what the app keeps on
  // its stack stays alive for the page's life.
  emscripten_set_main_loop_arg(onFrame, this, 0, EM_TRUE);
  return 0;
}

void WebPlatform::frame() {
  if (finished_ || hidden_) return;
  double now = emscripten_get_now();
  // A zero lastMs_ means there is no earlier frame to measure from, so the first frame and the
  // first one after a hidden spell add no time.
  double elapsed = lastMs_ > 0 ? (now - lastMs_) / 1000.0 : 0;
  lastMs_ = now;
  if (fixedStepsPerFrame > 0) {
    for (int i = 0; i < fixedStepsPerFrame && !client_->isQuitting(); ++i)
      if (!stepGameFrame()) break;
  } else if (replaying) {
    // As fast as the browser allows: the script's frames are fixed steps, the clock plays no part.
    while (!client_->isQuitting() && emscripten_get_now() - now < kReplaySliceMs)
      if (!stepGameFrame()) break;
  } else {
    // On a 120 Hz display, with 1/60 s game frames, each call adds half a frame, so the game steps
    // on about every second one.
    backlogSeconds_ += std::min(kMaxCatchUpSeconds, elapsed);
    int steps = 0;
    while (backlogSeconds_ >= kFrameSeconds && steps < kMaxStepsPerDrawnFrame && !client_->isQuitting()) {
      // A step that fails leaves its time in the backlog and ends the batch, but the drawing below
      // still happens.
      if (!stepGameFrame()) break;
      backlogSeconds_ -= kFrameSeconds;
      ++steps;
    }
    // After a one-second stall 0.25 s is owed; four steps of 1/60 s leave about 0.18 s, and this
    // cuts it to one frame, so the game slows briefly instead of racing to catch up.
    if (steps == kMaxStepsPerDrawnFrame) backlogSeconds_ = std::min(backlogSeconds_, kFrameSeconds);
  }
  // The picture the canvas shows stays there until something is drawn over it: a frame that would
  // draw the same picture again is skipped.
  std::optional<uint64_t> signature = client_->frameSignature();
  // A client that gives no signature is drawn every time, and so is the first frame, which has no
  // shown signature to match.
  bool unchanged = !redrawNeeded_ && signature && shownSignature_ && *signature == *shownSignature_;
  if (!unchanged) {
    client_->drawFrame();
    renderer_->flush();
    shownSignature_ = signature;
    redrawNeeded_ = false;
  }
  // This is the running total of game frames, reported even when the drawing was skipped.
  tarnwold_game_frames(static_cast<double>(gameFrames_));
  if (!firstFrameDrawn_) {
    firstFrameDrawn_ = true;
    tarnwold_first_frame();
  }
  // Checked after the drawing, so the game's last state is on the canvas when the loop stops.
  if (client_->isQuitting()) finish();
}

bool WebPlatform::stepGameFrame() {
  if (!client_->stepFrame()) return false;
  ++gameFrames_;
  return true;
}

// finished_ stays set because the listeners are still registered, and it makes later touches,
// mouse events and keys fall through. The save is flushed before the page is told of the end;
// store_ is null if no store was opened.
void WebPlatform::finish() {
  finished_ = true;
  if (store_) store_->flush();
  emscripten_cancel_main_loop();
  tarnwold_script_finished();
}

}  // namespace app

namespace app {

// The size is passed as a pointer into the options, null when none was given, and create() copies
// it before returning.
std::unique_ptr<Platform> createPlatform(const AppOptions& options, const PlatformSettings& settings,
                                         std::string* error) {
  return WebPlatform::create(options.size ? &*options.size : nullptr, settings, error);
}

}  // namespace app
