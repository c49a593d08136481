/*
 * Steps the game frame by frame and draws it, holding the running scene and, through a fade, the
 * outgoing one. mainLoop moves the clock, then actions, scheduled callbacks and the fade, and
 * drains the release pool last; drawing only reads how far the fade has come. Touches are kept by
 * id in activeTouches_ and go to the dispatcher as copies. During a fade new touches, moves and
 * keys are dropped.
 */
#include "engine/Director.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "engine/BackdropCache.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/services/Format.h"

namespace eng {

Director::Director(Renderer& renderer, const ServiceSet& services, Size screenSize, std::string assetRoot)
    : renderer_(renderer),
      services_(services),
      screenSize_(screenSize),
      textureCache_(renderer, std::move(assetRoot), services.log) {
  current_ = this;
}

// The scene exits and the pool is drained while current_ still points here, because nodes reach
// the director through it when they lose actions or callbacks.
Director::~Director() {
  touchDispatcher_.cancelAll();
  if (outgoingScene_) outgoingScene_.reset();
  if (runningScene_) {
    if (runningScene_->isRunning()) runningScene_->onExit();
    runningScene_->cleanup();
    runningScene_.reset();
  }
  ReleasePool::instance().drain();
  current_ = nullptr;
}

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  if (runningScene_) {
    replaceScene(scene, 0, colors::kBlack);
    return;
  }
  runningScene_ = RefPtr<Scene>(scene);
  scene->onEnter();
  if (onSceneStarted) onSceneStarted(scene);
}

// Touches are cancelled before the old scene exits, and an unfinished fade is ended first, so its
// outgoing scene is let go. The old scene is cleaned up before the new one enters, and stays only
// as a picture for the fade's first half. Null or the scene already running changes nothing.
void Director::replaceScene(Scene* scene, double fadeSeconds, Color3B fadeColor) {
  if (!scene || scene == runningScene_.get()) return;
  touchDispatcher_.cancelAll();
  activeTouches_.clear();
  if (outgoingScene_) finishTransition();
  RefPtr<Scene> old = runningScene_;
  if (old) {
    old->onExit();
    old->cleanup();
  }
  runningScene_ = RefPtr<Scene>(scene);
  scene->onEnter();
  if (onSceneStarted) onSceneStarted(scene);
  if (fadeSeconds > 0) {
    outgoingScene_ = old;
    fadeSeconds_ = fadeSeconds;
    fadeElapsed_ = 0;
    fadeColor_ = fadeColor;
  }
}

void Director::finishTransition() {
  outgoingScene_.reset();
  fadeSeconds_ = 0;
  fadeElapsed_ = 0;
}

void Director::mainLoop(double dt) {
  if (!animating_) return;
  totalTime_ += dt;
  ++frameCount_;
  if (services_.clock) services_.clock->advance(dt);
  actionManager_.update(dt);
  scheduler_.update(dt);
  if (fadeSeconds_ > 0) {
    fadeElapsed_ += dt;
    // Many frame lengths added up can land a hair below the fade's length; the tolerance saves an
    // extra frame then.
    if (fadeElapsed_ + 1e-9 >= fadeSeconds_) finishTransition();
  }
  ReleasePool::instance().drain();
}

double Director::quietSecondsAhead() const {
  if (!animating_) return std::numeric_limits<double>::infinity();
  if (isTransitioning() || actionManager_.size() > 0) return 0;
  return scheduler_.secondsUntilDue();
}

void Director::drawFrame() {
  if (!backdrop_) backdrop_ = std::make_unique<BackdropCache>(renderer_);
  // The cache may call this twice in one frame, first to sum the frame up and then to draw it, so
  // drawing must not move the game on.
  backdrop_->drawFrame([this](Renderer& target, const Node::DrawState& root) { drawFrame(target, root); });
}

void Director::drawFrame(Renderer& target, const Node::DrawState& root) {
  target.beginFrame(Color4B{0, 0, 0, 255});
  Scene* shown = runningScene_.get();
  float overlay = 0;  // 0..1 of the fade colour over the scene
  if (fadeSeconds_ > 0) {
    // With a fade of 1 second, half is 0.5: at 0.25 the outgoing scene lies under an overlay of
    // 0.5, at 0.5 the incoming one under a full 1, at 0.75 under 0.5 again. The scenes swap while
    // the colour hides them.
    double half = fadeSeconds_ / 2;
    if (fadeElapsed_ < half) {
      if (outgoingScene_) shown = outgoingScene_.get();
      overlay = static_cast<float>(fadeElapsed_ / half);
    } else {
      overlay = static_cast<float>(1.0 - (fadeElapsed_ - half) / half);
    }
  }
  if (shown) shown->visit(target, root);
  if (overlay > 0) {
    auto alpha = static_cast<uint8_t>(std::min(1.0f, overlay) * 255.0f + 0.5f);
    target.fillRect(Rect(0, 0, screenSize_.width, screenSize_.height),
                    Color4B{fadeColor_.r, fadeColor_.g, fadeColor_.b, alpha});
  }
  target.endFrame();
}

Touch* Director::findTouch(int id) {
  for (Touch& t : activeTouches_)
    if (t.id == id) return &t;
  return nullptr;
}

void Director::touchBegan(int id, Vec2 location) {
  if (isTransitioning() || !runningScene_) return;
  if (Touch* stale = findTouch(id)) {
    // A second began without an end: finish the first as cancelled.
    Touch copy = *stale;
    std::erase_if(activeTouches_, [id](const Touch& t) { return t.id == id; });
    touchDispatcher_.touchCancelled(copy);
  }
  Touch touch;
  touch.id = id;
  touch.location = touch.previousLocation = touch.startLocation = location;
  activeTouches_.push_back(touch);
  // The dispatcher gets a copy: a handler that replaces the scene clears activeTouches_, and a
  // reference into it would dangle.
  Touch local = touch;
  touchDispatcher_.touchBegan(runningScene_.get(), local);
}

void Director::touchMoved(int id, Vec2 location) {
  if (isTransitioning()) return;
  Touch* touch = findTouch(id);
  if (!touch) return;
  touch->previousLocation = touch->location;
  touch->location = location;
  Touch local = *touch;
  touchDispatcher_.touchMoved(local);
}

std::optional<Touch> Director::finishTouch(int id, Vec2 location) {
  Touch* touch = findTouch(id);
  if (!touch) return std::nullopt;
  touch->previousLocation = touch->location;
  touch->location = location;
  Touch last = *touch;
  std::erase_if(activeTouches_, [id](const Touch& t) { return t.id == id; });
  return last;
}

void Director::touchEnded(int id, Vec2 location) {
  std::optional<Touch> touch = finishTouch(id, location);
  // A touch that ends during a fade is forgotten unanswered.
  if (touch && !isTransitioning()) touchDispatcher_.touchEnded(*touch);
}

void Director::touchCancelled(int id, Vec2 location) {
  std::optional<Touch> touch = finishTouch(id, location);
  // Unlike an end, a cancel reaches the dispatcher during a fade too.
  if (touch) touchDispatcher_.touchCancelled(*touch);
}

void Director::keyPressed(KeyCode key) {
  if (isTransitioning() || !runningScene_) return;
  keyDispatcher_.keyPressed(runningScene_.get(), key);
}

void logLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = formatStringV(format, args);
  va_end(args);
  Director* director = Director::current();
  if (director && director->services().log) director->log().write(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace eng
