#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/DeferredEntries.h"
#include "engine/Node.h"

namespace eng {

void ActionManager::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  action->startWithTarget(target);
  Entry e{RefPtr<Action>(action), target, false};
  (updating_ ? added_ : entries_).push_back(std::move(e));
  ++target->actionEntryCount;
}

void ActionManager::finish(Entry& e) {
  e.dead = anyDead_ = true;
  --e.target->actionEntryCount;  // a live entry's target is alive: a node's destructor finishes its entries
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
      if (!e.dead && e.target == target) finish(e);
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

void ActionManager::update(double dt) {
  updating_ = true;
  // Stable through the pass: actions started now go to added_, and entries only leave after it.
  for (Entry *e = entries_.data(), *end = e + entries_.size(); e != end; ++e) {
    if (e->dead) continue;
    Node* target = e->target;
    if (!target->isRunning() || target->isPaused()) continue;
    // The entry holds the action, and outlives its step.
    Action* running = e->action.get();
    if (running->isInterval()) {
      static_cast<IntervalAction*>(running)->stepInterval(dt);
    } else {
      RefPtr<Node> keepAlive(target);  // a remove-self must not free the node mid-step
      running->step(dt);
    }
    if (!e->dead && running->isDone()) finish(*e);
  }
  updating_ = false;
  if (anyDead_ || !added_.empty()) settleDeferredEntries(entries_, added_, anyDead_);
}

}  // namespace eng
