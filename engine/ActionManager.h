#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Action.h"
#include "engine/Ref.h"

namespace eng {

class Action;
class IntervalAction;
class Node;

// Runs every action of every node. Actions started during an update wait for the next frame;
// nodes removed during an update are kept alive until their action has returned.
//
// Many running actions, most frames, only wait (a delay; a fade nobody sees). Such an action sleeps:
// it leaves the pass until the frame its quiet part ends, and on that frame it is stepped again in
// its old place in the order. The time it slept through is the same sum the skipped steps would have
// added; when its node pauses or leaves, or a frame has another length, it wakes at once with the
// steps it missed added one by one, so its times are bit for bit those of an action stepped every
// frame.
class ActionManager {
 public:
  void addAction(Action* action, Node* target);
  void removeAction(Action* action);
  void removeActionsByTag(int tag, Node* target);
  void removeAllActionsFromTarget(Node* target);
  Action* getActionByTag(int tag, const Node* target) const;
  size_t countForTarget(const Node* target) const;
  void update(double dt);
  size_t size() const;
  // The node's sleeping actions wake now: it pauses or leaves the running scene, and from here on
  // the passes may skip it.
  void wakeActionsOf(Node* target);
  // Actions sleeping now (for tests).
  size_t sleepingCount() const { return sleeping_; }

 private:
  struct Entry {
    RefPtr<Action> action;
    Node* target = nullptr;
    bool dead = false;
    bool asleep = false;
    bool leftOut = false;  // dead or asleep: the pass skips it with one test
    // While asleep: the part it waits on, the pass after which it slept, the pass that steps it
    // again and its part's elapsed time after the passes in between.
    IntervalAction* quietPart = nullptr;
    uint64_t sleptAfterPass = 0;
    uint64_t wakePass = 0;
    double elapsedAtWake = 0;
  };
  // Marks a live entry dead and stops its action.
  void finish(Entry& e);
  // Sends an entry of entries_ to sleep when its quiet part lasts a few passes more.
  void trySleep(Entry& e, IntervalAction* part, double dt);
  // Wakes a sleeping entry whose node stops being stepped (or before a frame of another length),
  // adding the steps of the passes that did step it.
  void wakeEarly(Entry& e);
  // A sleeping entry leaves its sleep (woken, or finished).
  void endSleep(Entry& e);
  void wakeDueEntries();

  std::vector<Entry> entries_;
  std::vector<Entry> added_;
  bool updating_ = false;
  bool anyDead_ = false;
  uint64_t pass_ = 0;  // passes begun
  // The entry of entries_ the running pass is at, set before each step that may call back.
  const Entry* passAt_ = nullptr;
  size_t sleeping_ = 0;
  uint64_t nextWakePass_ = UINT64_MAX;
  double sleepDt_ = 0;  // the frame length the sleepers' steps have
};

}  // namespace eng
