#include "engine/Ref.h"

#include <cassert>

namespace eng {

void Ref::release() {
  assert(referenceCount_ > 0);
  if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  ReleasePool::instance().add(this);
  return this;
}

ReleasePool& ReleasePool::instance() {
  static ReleasePool pool;
  return pool;
}

void ReleasePool::drain() {
  // Swap out first: a destructor may autorelease new objects, which then wait for the next drain.
  draining_.swap(objects_);
  for (Ref* object : draining_) object->release();
  draining_.clear();
}

}  // namespace eng
