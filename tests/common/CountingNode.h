#pragma once

#include "engine/Node.h"

// A node that counts how many of its kind are alive, to catch leaks and early frees.
class CountingNode : public eng::Node {
 public:
  static int alive;
  static CountingNode* create() { return eng::createAutoreleased<CountingNode>(); }
  CountingNode() { ++alive; }
  ~CountingNode() override { --alive; }
};
