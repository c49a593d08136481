#include "engine/Ref.h"

#include "engine/SmallBlockPool.h"

namespace eng {

void* Ref::operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  // The heap's own failure is the only one; the engine is built without relying on exceptions.
  try {
    return blocks::allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Every pooled block came from the global operator new, so it may always go back there.
void Ref::operator delete(void* object, const std::nothrow_t&) noexcept { ::operator delete(object); }

ReleasePool ReleasePool::pool_;

void ReleasePool::addGrowing(Ref* object) { objects_.push_back(object); }

void ReleasePool::releaseAll() {
  // Swap out first: a destructor may autorelease new objects, which then wait for the next drain.
  draining_.swap(objects_);
  for (Ref* object : draining_) object->release();
  draining_.clear();
}

}  // namespace eng
