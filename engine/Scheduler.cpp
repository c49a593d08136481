#include "engine/Scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/Action.h"
#include "engine/DeferredEntries.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace eng {

namespace {
// A runaway interval (tiny, or a huge frame) never fires more than this in one frame.
constexpr int kMaxCatchUpFirings = 100000;
}

Scheduler::Entry* Scheduler::find(const Node* target, const std::string& key, bool isUpdate) {
  // A node without live entries has none to find: a node scheduling its first timer skips the walk.
  if (target && target->scheduledEntryCount == 0) return nullptr;
  for (auto* list : {&entries_, &added_})
    for (Entry& e : *list)
      if (!e.dead && e.target == target && e.isUpdate == isUpdate && (isUpdate || e.key == key)) return &e;
  return nullptr;
}

const Scheduler::Entry* Scheduler::find(const Node* target, const std::string& key, bool isUpdate) const {
  return const_cast<Scheduler*>(this)->find(target, key, isUpdate);
}

void Scheduler::schedule(Node* target, Callback callback, double interval, unsigned repeat, double delay,
                         const std::string& key) {
  if (!target || !callback) return;
  if (Entry* existing = find(target, key, false)) {
    // Scheduling a key again changes its timing and keeps what has elapsed. A callback must not be
    // destroyed while it runs, so during an update the new one waits until the firing is over.
    if (updating_) {
      existing->replacement = std::move(callback);
      existing->hasReplacement = true;
    } else {
      existing->callback = std::move(callback);
    }
    existing->interval = std::max(0.0, interval);
    existing->repeat = repeat;
    existing->settleDueAt();
    return;
  }
  // Made in place: an entry holds two callbacks and a key, dearer to move than to fill.
  Entry& e = (updating_ ? added_ : entries_).emplace_back();
  e.target = target;
  e.callback = std::move(callback);
  e.key = key;
  e.interval = std::max(0.0, interval);
  e.delay = std::max(0.0, delay);
  e.repeat = repeat;
  e.started = e.delay <= 0;
  e.settleDueAt();
  ++target->scheduledEntryCount;
}

void Scheduler::Entry::settleDueAt() {
  // Before the delay has passed an entry waits for it; after, for one interval. One of interval 0
  // is due on every frame: no elapsed time lies below minus infinity.
  dueAt = !started ? delay : interval > 0 ? interval : -std::numeric_limits<double>::infinity();
}

void Scheduler::finish(Entry& e) {
  e.dead = anyDead_ = true;
  --e.target->scheduledEntryCount;  // a live entry's target is alive: a node's destructor finishes its entries
}

void Scheduler::scheduleUpdate(Node* target) {
  if (!target || find(target, std::string(), true)) return;
  Entry& e = (updating_ ? added_ : entries_).emplace_back();
  e.target = target;
  e.isUpdate = true;
  e.started = true;
  ++target->scheduledEntryCount;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  if (Entry* e = find(target, key, false)) finish(*e);
}

void Scheduler::unscheduleUpdate(Node* target) {
  if (Entry* e = find(target, std::string(), true)) finish(*e);
}

void Scheduler::unscheduleAllForTarget(Node* target) {
  if (!target || target->scheduledEntryCount == 0) return;
  for (auto* list : {&entries_, &added_})
    for (Entry& e : *list)
      if (e.target == target && !e.dead) {
        finish(e);
        if (target->scheduledEntryCount == 0) return;  // that was its last
      }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
  return find(target, key, false) != nullptr;
}

size_t Scheduler::entryCount() const {
  size_t n = 0;
  for (auto* list : {&entries_, &added_})
    for (const Entry& e : *list) n += e.dead ? 0 : 1;
  return n;
}

double Scheduler::secondsUntilDue() const {
  double soonest = std::numeric_limits<double>::infinity();
  for (auto* list : {&entries_, &added_})
    for (const Entry& e : *list) {
      if (e.dead || !e.target->isStepped()) continue;
      if (e.isUpdate || (e.started && e.interval <= 0)) return 0;
      soonest = std::min(soonest, std::max(0.0, (e.started ? e.interval : e.delay) - e.elapsed));
    }
  return soonest;
}

void Scheduler::fire(Entry& entry, float dt) {
  // Only timers come here: the pass calls the per-frame updates itself.
  entry.callback(dt);
  if (entry.hasReplacement) {
    entry.callback = std::move(entry.replacement);
    entry.replacement = nullptr;
    entry.hasReplacement = false;
  }
}

// Inline: the pass's one call site, and the one timer due on most frames fires through here.
inline void Scheduler::fireDue(Entry& e, double dt) {
  Node* target = e.target;
  RefPtr<Node> keepAlive(target);
  if (!e.started) {
    e.elapsed -= e.delay;
    e.started = true;
    e.settleDueAt();
    // The first firing comes when the delay has passed (a one-shot) or after the delay plus one
    // interval when no delay was given.
    fire(e, static_cast<float>(e.delay));
    if (e.repeat == 0) {
      if (!e.dead) finish(e);  // unless the callback unscheduled itself
      return;
    }
    if (e.repeat != kRepeatForever) --e.repeat;
    if (e.dead) return;
  }
  if (e.interval <= 0) {
    if (e.elapsed > 0) {
      e.elapsed = 0;
      fire(e, static_cast<float>(dt));
    }
    return;
  }
  int firings = 0;
  while (!e.dead && e.elapsed + Action::kTimeEpsilon >= e.interval && firings < kMaxCatchUpFirings) {
    e.elapsed -= e.interval;
    ++firings;
    fire(e, static_cast<float>(e.interval));
    if (e.dead) break;
    if (e.repeat != kRepeatForever) {
      if (e.repeat == 0) {
        finish(e);
        break;
      }
      --e.repeat;
    }
    if (!target->isStepped()) break;
  }
  if (firings == kMaxCatchUpFirings) e.elapsed = 0;
}

void Scheduler::update(double dt) {
  updating_ = true;
  // Stable through the pass: firings only append to added_, and entries only leave after it.
  for (Entry *e = entries_.data(), *end = e + entries_.size(); e != end; ++e) {
    if (e->dead) continue;
    Node* target = e->target;
    if (!target->isStepped()) continue;
    if (e->isUpdate) {
      // The per-frame update, called here rather than through fire(): two of them run every frame.
      RefPtr<Node> keepAlive(target);  // a callback that removes its own node finishes first
      target->update(static_cast<float>(dt));
      continue;
    }
    e->elapsed += dt;
    // Most timers are not due: they leave here, before their target is held.
    if (e->elapsed + Action::kTimeEpsilon < e->dueAt) continue;
    fireDue(*e, dt);
  }
  updating_ = false;
  if (anyDead_ || !added_.empty()) settleDeferredEntries(entries_, added_, anyDead_);
}

}  // namespace eng
