#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/SmallBlockPool.h"
#include "engine/SmallCallback.h"
#include "engine/TextureCache.h"
#include "engine/Types.h"

namespace eng {

class IntervalAction;
class Node;
class Sprite;

// An action changes its target over time. step(dt) consumes the time it needs and returns what it
// did not use, so a sequence hands the overshoot to its next step and nothing drifts.
class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;
  // Times closer than this count as equal (30 frames of 1/60 s make 0.5 s).
  static constexpr double kTimeEpsilon = 1e-9;

  virtual void startWithTarget(Node* target);
  // Returns the part of dt this action did not use.
  virtual double step(double dt) = 0;
  // step(dt), with the commonest kind (an interval action) stepped without a virtual call.
  static double stepAction(Action* action, double dt);
  // An interval action: its update only changes its own target's properties, so it cannot remove
  // nodes while it runs.
  bool isInterval() const { return interval_; }
  bool isDone() const { return done_; }
  virtual void stop() { target_ = nullptr; }
  // Runs the action to its end at once.
  void complete();
  double getDuration() const { return duration_; }
  Node* getTarget() const { return target_; }
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  // While the action is not done: the part it is waiting on, when its coming steps only add to that
  // part's elapsed time (a delay, or an update nobody sees), so that the action manager may leave it
  // out of its pass until that part ends. Null when unknown or when something changes every step.
  IntervalAction* quietPart() const { return quietPart_; }
  // The interval action the action manager steps itself: an interval action is its own; for a
  // sequence whose running part is an interval action, that part, stepped by the manager on the
  // frames it does not end (the sequence is stepped with what is left when it does). Null otherwise.
  IntervalAction* intervalPart() const { return intervalPart_; }

 protected:
  Action() = default;
  Node* target_ = nullptr;
  IntervalAction* quietPart_ = nullptr;
  IntervalAction* intervalPart_ = nullptr;
  double duration_ = 0;
  bool done_ = false;
  bool interval_ = false;
  int tag_ = kInvalidTag;
};

// An action over a duration; subclasses override update(progress) with progress 0..1.
class IntervalAction : public Action {
 public:
  void startWithTarget(Node* target) override;
  double step(double dt) final { return stepInterval(dt); }
  // Inline, so that the action manager and a sequence step an interval action with no call at all
  // on the frames between its start and its end.
  double stepInterval(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (elapsed_ + kTimeEpsilon >= duration_) return finishInterval();
    if (updatesBetween_) update(static_cast<float>(elapsed_ / duration_));
    return 0;
  }
  virtual void update(float progress) = 0;
  // stepInterval() as the action manager's pass takes it, telling what the step did: an update, a
  // quiet step (only time added), or the end (now or before), with `left` then the time left over.
  enum class Stepped { Updated, Quiet, Ended };
  Stepped stepInPass(double dt, double& left) {
    if (done_) {
      left = dt;
      return Stepped::Ended;
    }
    elapsed_ += dt;
    if (elapsed_ + kTimeEpsilon >= duration_) {
      left = finishInterval();
      return Stepped::Ended;
    }
    if (!updatesBetween_) return Stepped::Quiet;
    update(static_cast<float>(elapsed_ / duration_));
    return Stepped::Updated;
  }
  // How many of the next steps of dt (up to `limit`) only add to the elapsed time without reaching
  // the end; `elapsedAfter` gets the elapsed time after them, added up exactly as the steps would.
  int quietStepsAhead(double dt, int limit, double& elapsedAfter) const;
  // The state after quiet steps that were not made: their sum, or the same additions made now.
  void skipQuietSteps(double elapsedAfter) { elapsed_ = elapsedAfter; }
  void replayQuietSteps(double dt, uint64_t steps) {
    for (; steps > 0; --steps) elapsed_ += dt;
  }

 protected:
  explicit IntervalAction(double duration) {
    duration_ = duration < 0 ? 0 : duration;
    interval_ = true;
    intervalPart_ = this;
  }
  // False for an action whose updates before its end change nothing (a delay; a fade where no frame
  // is drawn): those updates are not made, and the action is its own quiet part.
  void setUpdatesBetween(bool on) {
    updatesBetween_ = on;
    quietPart_ = on ? nullptr : this;
  }
  double elapsed_ = 0;
  bool updatesBetween_ = true;

 private:
  // The last step: progress 1, and the time left over.
  double finishInterval();
};

inline double Action::stepAction(Action* action, double dt) {
  return action->interval_ ? static_cast<IntervalAction*>(action)->stepInterval(dt) : action->step(dt);
}

// An action that happens at once.
class InstantAction : public Action {
 public:
  double step(double dt) override;
  virtual void execute() = 0;
};

class MoveBy : public IntervalAction {
 public:
  static MoveBy* create(double duration, Vec2 delta);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 private:
  MoveBy(double duration, Vec2 delta) : IntervalAction(duration), delta_(delta) {}
  Vec2 delta_;
  Vec2 applied_;  // moved so far: moves by others in the meantime are kept
};

class MoveTo : public IntervalAction {
 public:
  static MoveTo* create(double duration, Vec2 destination);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 private:
  MoveTo(double duration, Vec2 destination) : IntervalAction(duration), end_(destination) {}
  Vec2 start_;
  Vec2 end_;
};

class FadeTo : public IntervalAction {
 public:
  static FadeTo* create(double duration, uint8_t opacity);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 private:
  FadeTo(double duration, uint8_t opacity) : IntervalAction(duration), end_(opacity) {}
  uint8_t start_ = 0;
  uint8_t end_;
};

// Multiplies the scale by the factor over the duration.
class ScaleBy : public IntervalAction {
 public:
  static ScaleBy* create(double duration, float factor);
  static ScaleBy* create(double duration, float factorX, float factorY);
  void startWithTarget(Node* target) override;
  void update(float progress) override;

 private:
  ScaleBy(double duration, float fx, float fy) : IntervalAction(duration), factorX_(fx), factorY_(fy) {}
  float factorX_, factorY_;
  float startX_ = 1, startY_ = 1;
};

class Delay : public IntervalAction {
 public:
  static Delay* create(double duration);
  // Out of line: seen inline, it is the one update a caller would guess and test for on every call.
  void update(float) override;

 private:
  explicit Delay(double duration) : IntervalAction(duration) { setUpdatesBetween(false); }
};

class CallBack : public InstantAction {
 public:
  template <class F>
  static CallBack* create(F&& callback) {
    auto* action = new CallBack(std::forward<F>(callback));
    action->autorelease();
    return action;
  }
  void execute() override;

 private:
  template <class F>
  explicit CallBack(F&& callback) : callback_(std::forward<F>(callback)) {}
  SmallCallback callback_;
};

// Removes the target from its parent (with cleanup).
class RemoveSelf : public InstantAction {
 public:
  static RemoveSelf* create();
  void execute() override;
};

// Actions one after the other.
class Sequence : public Action {
 public:
  static Sequence* create(std::initializer_list<Action*> actions);
  static Sequence* create(const std::vector<Action*>& actions);
  template <class... A>
  static Sequence* make(A*... actions) { return create({static_cast<Action*>(actions)...}); }
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;

 private:
  Sequence() = default;
  template <class Range>
  static Sequence* createFrom(const Range& actions);
  // Starts the part at `index` on the target.
  void startPart(size_t index);
  std::vector<RefPtr<Action>, blocks::Allocator<RefPtr<Action>>> actions_;
  size_t current_ = 0;
};

// Restarts its inner action whenever it ends; never done.
class RepeatForever : public Action {
 public:
  static RepeatForever* create(Action* action);
  void startWithTarget(Node* target) override;
  double step(double dt) override;
  void stop() override;

 private:
  RepeatForever() = default;
  RefPtr<Action> inner_;
};

// Shows named frame images one after the other on a sprite, each for the same delay. The images are
// loaded when the animation is made, never while it plays.
class FrameAnimation : public IntervalAction {
 public:
  static FrameAnimation* create(const std::vector<std::string>& frameFiles, double delayPerFrame);
  // The same from pictures numbered once (a list kept by the caller), found without hashing names.
  static FrameAnimation* create(const std::vector<PictureName>& frames, double delayPerFrame);
  void startWithTarget(Node* target) override;
  void update(float progress) override;
  size_t frameCount() const { return frames_.size(); }

 private:
  FrameAnimation(double duration, double delay) : IntervalAction(duration), delay_(delay) {}
  std::vector<RefPtr<Texture>> frames_;
  double delay_;
  int shown_ = -1;
  Sprite* sprite_ = nullptr;  // the target, when it is a sprite: looked up once, not every frame
};

}  // namespace eng
