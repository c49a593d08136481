/*
 * Defines the single count shared by CountingNode objects, starting at zero.
 */
#include "common/CountingNode.h"

int CountingNode::total = 0;
