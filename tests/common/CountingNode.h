#pragma once

#include "engine/Node.h"

// A node that counts how many of its kind are alive, to catch leaks and early frees. Counts are
// taken from a census made at the test's start, so a leak in one test cannot fail another.
class CountingNode : public eng::Node {
 public:
  static CountingNode* create() { return eng::createAutoreleased<CountingNode>(); }
  CountingNode() { ++total; }
  ~CountingNode() override { --total; }

  class Census {
   public:
    // How many were made since the census began and are still alive.
    int alive() const { return total - atStart_; }

   private:
    int atStart_ = total;
  };

 private:
  static int total;
};
