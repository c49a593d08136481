#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/DeferredEntries.h"
#include "engine/Node.h"

namespace eng {

namespace {
// A wait shorter than this many frames is stepped: sleeping and waking cost about as much.
constexpr int kMinSleepPasses = 2;
// A long wait looks this far ahead at most, then sleeps again.
constexpr int kMaxSleepPasses = 600;
}  // namespace

void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  action->startWithTarget(target);
  Entry e{RefPtr<Action>(action), target};
  (updating_ ? added_ : entries_).push_back(std::move(e));
  ++target->actionEntryCount;
}

void ActionManager::finish(Entry& e) {
  e.dead = e.leftOut = anyDead_ = true;
  --e.target->actionEntryCount;  // a live entry's target is alive: a node's destructor finishes its entries
  if (e.asleep) endSleep(e);
  e.action->stop();
}

void ActionManager::removeAction(Action* action) {
  for (auto* list : {&entries_, &added_})
    for (Entry& e : *list)
      if (!e.dead && e.action.get() == action) finish(e);
}

void ActionManager::removeActionsByTag(int tag, Node* target) {
  for (auto* list : {&entries_, &added_})
    for (Entry& e : *list)
      if (!e.dead && e.target == target && e.action->getTag() == tag) finish(e);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  if (!target || target->actionEntryCount == 0) return;
  for (auto* list : {&entries_, &added_})
    for (Entry& e : *list)
      if (!e.dead && e.target == target) {
        finish(e);
        if (target->actionEntryCount == 0) return;  // that was its last: the rest of the list is not its
      }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  for (auto* list : {&entries_, &added_})
    for (const Entry& e : *list)
      if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action.get();
  return nullptr;
}

size_t ActionManager::countForTarget(const Node* target) const {
  size_t n = 0;
  for (auto* list : {&entries_, &added_})
    for (const Entry& e : *list) n += (!e.dead && e.target == target) ? 1 : 0;
  return n;
}

size_t ActionManager::size() const {
  size_t n = 0;
  for (auto* list : {&entries_, &added_})
    for (const Entry& e : *list) n += e.dead ? 0 : 1;
  return n;
}

void ActionManager::trySleep(Entry& e, IntervalAction* part, double dt) {
  // Every pass it sleeps through must be one that would have stepped it, with this dt.
  if (!(dt > 0) || !e.target->isStepped()) return;
  double elapsedAfter = 0;
  const int steps = part->quietStepsAhead(dt, kMaxSleepPasses, elapsedAfter);
  if (steps < kMinSleepPasses) return;
  e.asleep = e.leftOut = true;
  e.quietPart = part;
  e.sleptAfterPass = pass_;
  e.wakePass = pass_ + static_cast<uint64_t>(steps) + 1;
  e.elapsedAtWake = elapsedAfter;
  ++sleeping_;
  ++e.target->sleepingActionCount;
  nextWakePass_ = std::min(nextWakePass_, e.wakePass);
}

void ActionManager::wakeEarly(Entry& e) {
  // The passes after the one it slept in; of a pass that is running, only when it is past the entry.
  uint64_t stepped = pass_ - e.sleptAfterPass;
  if (updating_ && &e >= passAt_) --stepped;
  e.quietPart->replayQuietSteps(sleepDt_, stepped);
  endSleep(e);
}

void ActionManager::endSleep(Entry& e) {
  e.asleep = false;
  e.leftOut = e.dead;
  --sleeping_;
  --e.target->sleepingActionCount;
}

void ActionManager::wakeActionsOf(Node* target) {
  if (!target || target->sleepingActionCount == 0) return;
  for (Entry& e : entries_)
    if (e.asleep && e.target == target) {
      wakeEarly(e);
      if (target->sleepingActionCount == 0) return;
    }
}

void ActionManager::wakeDueEntries() {
  uint64_t next = UINT64_MAX;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.asleep) continue;
    if (e.wakePass > pass_) {
      next = std::min(next, e.wakePass);
      continue;
    }
    e.quietPart->skipQuietSteps(e.elapsedAtWake);
    endSleep(e);
  }
  nextWakePass_ = next;
}

void ActionManager::update(double dt) {
  if (sleeping_ > 0 && dt != sleepDt_) {
    // A frame of another length: the sleepers' sums no longer hold.
    for (Entry& e : entries_)
      if (e.asleep) wakeEarly(e);
  }
  sleepDt_ = dt;
  ++pass_;
  if (pass_ >= nextWakePass_) wakeDueEntries();
  updating_ = true;
  // Stable through the pass: actions started now go to added_, and entries only leave after it.
  Entry* const first = entries_.data();
  for (Entry *entry = first, *end = first + entries_.size(); entry != end; ++entry) {
    if (entry->leftOut) continue;
    Entry& e = *entry;
    Node* target = e.target;
    if (!target->isStepped()) continue;
    // The entry holds the action, and outlives its step.
    Action* running = e.action.get();
    if (IntervalAction* part = running->intervalPart()) [[likely]] {
      // An interval action, or a sequence's interval part (which changes only its own target):
      // stepped here, the sequence only when the part ends, with the time left over. Neither an
      // update nor a quiet step can end the entry, so those go straight on to the next.
      double left = 0;
      const IntervalAction::Stepped stepped = part->stepInPass(dt, left);
      if (stepped == IntervalAction::Stepped::Updated) continue;
      if (stepped == IntervalAction::Stepped::Quiet) {
        trySleep(e, part, dt);
        continue;
      }
      if (part == running) {
        if (!e.dead) finish(e);
        continue;
      }
      passAt_ = entry;  // a call-back may wake sleepers: they must know where the pass is
      RefPtr<Node> keepAlive(target);  // a remove-self must not free the node mid-step
      running->step(left);
    } else {
      passAt_ = entry;
      RefPtr<Node> keepAlive(target);
      running->step(dt);
    }
    if (e.dead) continue;
    if (running->isDone()) finish(e);
    else if (IntervalAction* part = running->quietPart()) trySleep(e, part, dt);
  }
  updating_ = false;
  if (anyDead_ || !added_.empty()) settleDeferredEntries(entries_, added_, anyDead_);
}

}  // namespace eng
