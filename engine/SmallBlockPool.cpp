/*
 * Defines each thread's free lists, all empty at first.
 */
#include "engine/SmallBlockPool.h"

namespace eng::blocks::pool {

#ifndef TARNWOLD_BLOCKS_FROM_HEAP
constinit thread_local FreeBlock* freeLists[kSizeClasses] = {};
#endif

}  // namespace eng::blocks::pool
