#pragma once

#include <cstddef>
#include <vector>

#include "engine/Action.h"
#include "engine/Ref.h"

namespace eng {

class Action;
class Node;

// Runs every action of every node. Actions started during an update wait for the next frame;
// nodes removed during an update are kept alive until their action has returned.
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

 private:
  struct Entry {
    RefPtr<Action> action;
    Node* target = nullptr;
    bool dead = false;
  };
  // Marks a live entry dead and stops its action.
  void finish(Entry& e);

  std::vector<Entry> entries_;
  std::vector<Entry> added_;
  bool updating_ = false;
  bool anyDead_ = false;
};

}  // namespace eng
