#include "engine/SmallBlockPool.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWOLD_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWOLD_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace eng::blocks {

#ifdef TARNWOLD_BLOCKS_FROM_HEAP

void* allocate(std::size_t bytes) { return ::operator new(bytes); }
void release(void* block, std::size_t) noexcept { ::operator delete(block); }

#else

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargestPooled = 1024;  // larger blocks come from the heap every time
constexpr std::size_t kSizeClasses = kLargestPooled / kGranule;

struct FreeBlock {
  FreeBlock* next;
};

// One set of lists per thread: the engine's objects never cross threads.
thread_local FreeBlock* freeLists[kSizeClasses] = {};

std::size_t sizeClass(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }

}  // namespace

void* allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > kLargestPooled) return ::operator new(bytes);
  std::size_t index = sizeClass(bytes);
  if (FreeBlock* block = freeLists[index]) {
    freeLists[index] = block->next;
    return block;
  }
  return ::operator new((index + 1) * kGranule);
}

void release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  if (bytes > kLargestPooled) {
    ::operator delete(block);
    return;
  }
  std::size_t index = sizeClass(bytes);
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = freeLists[index];
  freeLists[index] = freed;
}

#endif

}  // namespace eng::blocks
