#pragma once

#include <cstddef>
#include <new>

// Blocks for the engine's many small, short-lived objects (actions, nodes, the lists inside them).
// A freed block is kept in a list by its size and handed out again, so a game in its steady state
// asks the heap for nothing. Sanitizer builds go straight to the heap, so that a use after free is
// still caught there.
#if defined(__SANITIZE_ADDRESS__)
#define TARNWOLD_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWOLD_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace eng::blocks {

#ifdef TARNWOLD_BLOCKS_FROM_HEAP

inline void* allocate(std::size_t bytes) { return ::operator new(bytes); }
inline void release(void* block, std::size_t) noexcept { ::operator delete(block); }

#else

// Inline: a frame makes and drops a few actions and nodes, each a block or two.
namespace pool {
constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargestPooled = 1024;  // larger blocks come from the heap every time
constexpr std::size_t kSizeClasses = kLargestPooled / kGranule;

struct FreeBlock {
  FreeBlock* next;
};

// One set of lists per thread: the engine's objects never cross threads.
extern constinit thread_local FreeBlock* freeLists[kSizeClasses];

constexpr std::size_t sizeClass(std::size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
}  // namespace pool

inline void* allocate(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > pool::kLargestPooled) return ::operator new(bytes);
  const std::size_t index = pool::sizeClass(bytes);
  if (pool::FreeBlock* block = pool::freeLists[index]) {
    pool::freeLists[index] = block->next;
    return block;
  }
  return ::operator new((index + 1) * pool::kGranule);
}

inline void release(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  if (bytes > pool::kLargestPooled) {
    ::operator delete(block);
    return;
  }
  const std::size_t index = pool::sizeClass(bytes);
  auto* freed = static_cast<pool::FreeBlock*>(block);
  freed->next = pool::freeLists[index];
  pool::freeLists[index] = freed;
}

#endif

// A standard allocator on these blocks, for containers inside pooled objects.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}  // NOLINT: converting, as allocators are
  T* allocate(std::size_t n) { return static_cast<T*>(blocks::allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { blocks::release(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept { return true; }
};

}  // namespace eng::blocks
