/*
 * Builds a director over in-memory services and drives it by hand: frames run only when asked, and
 * taps go straight to the director.
 */
#include "engine/backends/headless/HeadlessRuntime.h"

#include "engine/Node.h"

namespace eng {

HeadlessRuntime::HeadlessRuntime() : HeadlessRuntime(Options()) {}

// The services read the options before options_, declared after them, takes the contents by move.
HeadlessRuntime::HeadlessRuntime(Options options)
    : store(options.storeValues),
      random(options.seed),
      clock(options.time),
      vibrator(options.canVibrate),
      preferences(options.reducedMotion),
      options_(std::move(options)) {
  ads.setReady(options_.adsReady);
  ServiceSet services{&store, &audio, &ads, &browser, &log, &random, &clock, &vibrator, &preferences, options_.backup};
  director_ = std::make_unique<Director>(renderer, services, options_.screen, options_.assetRoot);
}

// The director goes first, while the renderer and services it points to still exist.
HeadlessRuntime::~HeadlessRuntime() { director_.reset(); }

void HeadlessRuntime::frames(int count) {
  for (int i = 0; i < count; ++i) director_->mainLoop(kFrameSeconds);
}

void HeadlessRuntime::advance(double seconds) {
  // Whole frames, rounded to the nearest: 0.5 s is exactly 30 frames.
  auto count = static_cast<int>(seconds / kFrameSeconds + 0.5);
  frames(count);
}

void HeadlessRuntime::tap(Vec2 point) {
  director_->touchBegan(0, point);
  director_->touchEnded(0, point);
}

void HeadlessRuntime::tapNode(const Node* node) {
  if (!node) return;
  Size s = node->getContentSize();
  // The centre is taken in the node's own space, (50, 20) for a 100x40 box, then converted.
  tap(node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
}

}  // namespace eng
