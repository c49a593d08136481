/*
 * Runs changes on nodes over time or at once, alone, in sequence or repeated. An action is bound
 * with startWithTarget() and then stepped with frame times; what a step leaves unused goes on to
 * the next part of a sequence or the next round of a repeat. Interval actions turn elapsed time
 * into a progress for update(), ending with exactly 1. quietPart_ and intervalPart_ must stay
 * current as parts change, since the action manager reads them to step a part directly or let it
 * sleep.
 */
#include "engine/Action.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace eng {

namespace {
template <class T, class... Args>
T* autoreleased(T* object) {
  object->autorelease();
  return object;
}
}  // namespace

// --- base ----------------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
  target_ = target;
  // Clearing this lets a finished action run again, which RepeatForever relies on.
  done_ = false;
}

void Action::complete() {
  if (!target_) return;
  while (!isDone()) {
    // A second more than the duration passes the end in one step: an action of 0.5 s gets 1.5 and
    // leaves 1.0.
    double left = step(duration_ + 1.0);
    (void)left;
    if (duration_ <= 0 && !isDone()) break;  // never-ending actions cannot complete
  }
}

void IntervalAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
}

double IntervalAction::finishInterval() {
  // With duration 0.5, an elapsed time of 0.52 leaves 0.02. The epsilon can end a step slightly
  // early, and the max keeps that from giving negative time.
  double unused = std::max(0.0, elapsed_ - duration_);
  // Set before the update, because FrameAnimation::update() reads elapsed_ and not the progress.
  elapsed_ = duration_;
  update(1.0f);
  done_ = true;
  return unused;
}

// Changes nothing in the action. With duration 1.0, dt 0.25 and nothing elapsed, the estimate is
// just under 4, so one step is added untested and two more pass the test: 3 steps, elapsedAfter
// 0.75. The fourth would reach the end.
int IntervalAction::quietStepsAhead(double dt, int limit, double& elapsedAfter) const {
  double elapsed = elapsed_;
  int steps = 0;
  // Far from the end the additions need no test: a sum of a few hundred steps is off from the exact
  // multiple by far less than a step, so all but the last two steps before the estimate are safe.
  if (dt > 0 && duration_ < 1e6 * dt) {
    const double estimate = (duration_ - kTimeEpsilon - elapsed) / dt;
    // Capping at the limit before the cast also keeps the value within int.
    int unchecked = estimate > 2 ? static_cast<int>(std::min(estimate - 2, double(limit))) : 0;
    steps = unchecked;
    // Added one at a time, not as a multiple of dt: rounding must match what stepInterval() would
    // have summed.
    for (; unchecked >= 4; unchecked -= 4) {
      elapsed += dt;
      elapsed += dt;
      elapsed += dt;
      elapsed += dt;
    }
    for (; unchecked > 0; --unchecked) elapsed += dt;
  }
  // Near it, each step as stepInterval() takes it: the step that reaches the end is not quiet.
  for (; steps < limit; ++steps) {
    const double next = elapsed + dt;
    if (next + kTimeEpsilon >= duration_) break;
    elapsed = next;
  }
  elapsedAfter = elapsed;
  return steps;
}

double InstantAction::step(double dt) {
  if (done_) return dt;
  // Marked done first, so a call-back that steps or completes this same action does not execute it
  // twice.
  done_ = true;
  execute();
  return dt;
}

// --- interval actions ----------------------------------------------------------------------------

MoveBy* MoveBy::create(double duration, Vec2 delta) { return autoreleased(new MoveBy(duration, delta)); }

void MoveBy::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  // Each start moves by the whole delta again, so a repeated move carries on from where the last
  // one ended.
  applied_ = Vec2();
}

void MoveBy::update(float progress) {
  if (!target_) return;
  Vec2 wanted = delta_ * progress;
  // Adds only the difference since the last update: for a delta of 10, going from progress 0.25 to
  // 0.5 adds 5 - 2.5 = 2.5.
  target_->setPosition(target_->getPosition() + (wanted - applied_));
  applied_ = wanted;
}

MoveTo* MoveTo::create(double duration, Vec2 destination) {
  return autoreleased(new MoveTo(duration, destination));
}

void MoveTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  start_ = target->getPosition();
}

void MoveTo::update(float progress) {
  if (!target_) return;
  // Sets an absolute position, overriding moves made by others meanwhile. The end is assigned
  // directly, so rounding cannot miss it.
  target_->setPosition(progress >= 1.0f ? end_ : start_ + (end_ - start_) * progress);
}

FadeTo* FadeTo::create(double duration, uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }

void FadeTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  start_ = target->getOpacity();
  // Opacity is only ever drawn: where no frame is, the fade sets its end value when it ends.
  const Director* director = Director::current();
  // Decided anew at each start; without a director the updates are made.
  setUpdatesBetween(!director || director->areFramesDrawn());
}

void FadeTo::update(float progress) {
  if (!target_) return;
  float value = start_ + (float(end_) - float(start_)) * progress;
  // The cast truncates, so adding a half rounds to nearest: 255 to 0 at progress 0.5 gives 127.5,
  // stored as 128.
  target_->setOpacity(static_cast<uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)));
}

ScaleBy* ScaleBy::create(double duration, float factor) { return autoreleased(new ScaleBy(duration, factor, factor)); }
ScaleBy* ScaleBy::create(double duration, float factorX, float factorY) {
  return autoreleased(new ScaleBy(duration, factorX, factorY));
}

void ScaleBy::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleBy::update(float progress) {
  if (!target_) return;
  // Interpolates from the scale at the start: from 1.5 with factor 2, halfway is 2.25 and the end
  // 3. A restart reads the scale reached, so repeats multiply.
  target_->setScale(startX_ * (1 + (factorX_ - 1) * progress), startY_ * (1 + (factorY_ - 1) * progress));
}

Delay* Delay::create(double duration) { return autoreleased(new Delay(duration)); }

void Delay::update(float) {}

// --- instant actions -----------------------------------------------------------------------------

void CallBack::execute() {
  if (callback_) callback_();
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf); }

void RemoveSelf::execute() {
  if (target_) target_->removeFromParent(true);
}

// --- composition ---------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> actions) { return createFrom(actions); }

Sequence* Sequence::create(const std::vector<Action*>& actions) { return createFrom(actions); }

// Null actions are skipped. The duration is the sum of the parts, where instant actions and
// endless repeats count as 0.
template <class Range>
Sequence* Sequence::createFrom(const Range& actions) {
  auto* sequence = new Sequence;  // every member has its initialiser: no zeroing first
  sequence->actions_.reserve(actions.size());
  for (Action* a : actions)
    if (a) {
      sequence->actions_.emplace_back(a);
      sequence->duration_ += a->getDuration();
    }
  sequence->autorelease();
  return sequence;
}

void Sequence::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  current_ = 0;
  quietPart_ = nullptr;
  intervalPart_ = nullptr;
  if (!actions_.empty()) startPart(0);
  else done_ = true;
}

void Sequence::startPart(size_t index) {
  Action* part = actions_[index].get();
  part->startWithTarget(target_);
  // Null for a nested sequence or an instant action, which makes the manager call step() on the
  // whole sequence instead.
  intervalPart_ = part->isInterval() ? static_cast<IntervalAction*>(part) : nullptr;
  quietPart_ = intervalPart_ ? intervalPart_->quietPart() : nullptr;  // stays so while the part runs
}

double Sequence::step(double dt) {
  double left = dt;
  while (!done_) {
    Action* a = actions_[current_].get();
    // Delay 0.5, a call-back and a move of 1.0, stepped by 0.6: the delay leaves 0.1, the
    // call-back passes it on, and the move uses it. When the manager has already ended the part
    // itself, this returns the time unchanged and the loop moves on.
    left = stepAction(a, left);
    if (!a->isDone()) {
      quietPart_ = a->quietPart();
      return 0;
    }
    // The step may have removed the target (remove-self) or stopped this sequence.
    if (!target_) {
      done_ = true;
      intervalPart_ = nullptr;
      return left;
    }
    if (++current_ >= actions_.size()) {
      done_ = true;
      intervalPart_ = nullptr;
      return left;
    }
    startPart(current_);
  }
  return left;
}

void Sequence::stop() {
  // Only the running part needs stopping. After the last part, or with no parts, current_ equals
  // the size and must not be used as an index.
  if (current_ < actions_.size()) actions_[current_]->stop();
  Action::stop();
}

RepeatForever* RepeatForever::create(Action* action) {
  auto* repeat = new RepeatForever;
  repeat->inner_ = RefPtr<Action>(action);
  repeat->autorelease();
  return repeat;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  quietPart_ = nullptr;
  if (inner_) inner_->startWithTarget(target);
}

double RepeatForever::step(double dt) {
  if (!inner_ || !target_) return dt;
  // With an inner action of 0.5 and dt 1.2, two rounds end here, leaving 0.7 and then 0.2, and a
  // third starts with 0.2.
  double left = stepAction(inner_.get(), dt);
  // Restart as often as the time allows; an inner action of no length runs once a frame.
  while (inner_->isDone() && target_) {
    inner_->startWithTarget(target_);
    // Without the length test, an inner action that uses no time would loop here forever.
    if (inner_->getDuration() <= 0 || left <= kTimeEpsilon) break;
    left = stepAction(inner_.get(), left);
  }
  quietPart_ = inner_->isDone() ? nullptr : inner_->quietPart();
  return 0;
}

void RepeatForever::stop() {
  if (inner_) inner_->stop();
  Action::stop();
}

FrameAnimation* FrameAnimation::create(const std::vector<std::string>& frameFiles, double delayPerFrame) {
  // The duration counts every name given, even one that yields no texture; update() then holds the
  // last loaded frame for the remaining time.
  auto* animation = new FrameAnimation(delayPerFrame * static_cast<double>(frameFiles.size()), delayPerFrame);
  if (Director* director = Director::current()) {
    for (const std::string& file : frameFiles)
      if (Texture* texture = director->getTextureCache().get(file)) animation->frames_.emplace_back(texture);
  }
  animation->autorelease();
  return animation;
}

FrameAnimation* FrameAnimation::create(const std::vector<PictureName>& frames, double delayPerFrame) {
  auto* animation = new FrameAnimation(delayPerFrame * static_cast<double>(frames.size()), delayPerFrame);
  if (Director* director = Director::current()) {
    animation->frames_.reserve(frames.size());
    for (const PictureName& frame : frames)
      if (Texture* texture = director->getTextureCache().get(frame)) animation->frames_.emplace_back(texture);
  }
  animation->autorelease();
  return animation;
}

void FrameAnimation::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  sprite_ = dynamic_cast<Sprite*>(target);
  // No frame counts as shown yet, so the update below sets the first texture right away, without
  // waiting for a step.
  shown_ = -1;
  update(0);
}

void FrameAnimation::update(float /*progress*/) {
  // stop() clears target_ but not sprite_, so the sprite is used only while there is a target.
  Sprite* sprite = target_ ? sprite_ : nullptr;
  if (!sprite || frames_.empty()) return;
  // Frame i shows from i * delay on; the last frame stays at the end.
  int index = delay_ > 0 ? static_cast<int>((elapsed_ + kTimeEpsilon) / delay_) : 0;
  // Three frames of 0.1 s: elapsed 0.25 gives index 2, while the end at 0.3 gives 3 and is brought
  // back to 2.
  index = std::clamp(index, 0, static_cast<int>(frames_.size()) - 1);
  if (index == shown_) return;
  shown_ = index;
  sprite->setTexture(frames_[static_cast<size_t>(index)].get());
}

}  // namespace eng
