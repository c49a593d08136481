#include "common/CountingNode.h"

int CountingNode::alive = 0;
