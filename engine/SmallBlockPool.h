#pragma once

#include <cstddef>
#include <new>

// Blocks for the engine's many small, short-lived objects (actions, nodes, the lists inside them).
// A freed block is kept in a list by its size and handed out again, so a game in its steady state
// asks the heap for nothing. Sanitizer builds go straight to the heap, so that a use after free is
// still caught there.
namespace eng::blocks {

void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;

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
