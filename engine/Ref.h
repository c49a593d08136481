#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/SmallBlockPool.h"

// Intrusive reference counting. A new object starts with one reference owned by its creator;
// autorelease() hands that reference to the release pool, which drops it after the frame. Adding a
// node to a parent retains it, removing it releases it.
namespace eng {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref() = default;

  void retain() { ++referenceCount_; }
  // Inline: a frame retains and releases a few dozen times (every action step and timer firing).
  void release() {
    assert(referenceCount_ > 0);
    if (--referenceCount_ == 0) delete this;
  }
  Ref* autorelease();
  uint32_t getReferenceCount() const { return referenceCount_; }

  // Nodes and actions come and go every few frames: their memory is recycled (SmallBlockPool.h).
  static void* operator new(std::size_t bytes) { return blocks::allocate(bytes); }
  static void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* object, std::size_t bytes) noexcept { blocks::release(object, bytes); }
  static void operator delete(void* object, const std::nothrow_t&) noexcept;  // a constructor threw

 protected:
  Ref() = default;

 private:
  uint32_t referenceCount_ = 1;
};

// Objects whose creator's reference is dropped after the current frame.
class ReleasePool {
 public:
  static ReleasePool& instance() { return pool_; }
  // Inline: every object a frame creates comes through here; the list grows only in its first frames.
  void add(Ref* object) {
    if (objects_.size() < objects_.capacity()) [[likely]]
      objects_.push_back(object);
    else
      addGrowing(object);
  }
  // Releases every object added so far (objects added while draining wait for the next drain). Most
  // frames create nothing: then it is one comparison.
  void drain() {
    if (!objects_.empty()) releaseAll();
  }
  size_t size() const { return objects_.size(); }

 private:
  void releaseAll();
  void addGrowing(Ref* object);
  static ReleasePool pool_;  // nothing is created before main, so its place among statics does not matter
  std::vector<Ref*> objects_;
  std::vector<Ref*> draining_;
};

inline Ref* Ref::autorelease() {
  ReleasePool::instance().add(this);
  return this;
}

// A retaining handle, for references that must keep an object alive.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* object) : object_(object) { if (object_) object_->retain(); }  // NOLINT: implicit by design
  RefPtr(const RefPtr& o) : RefPtr(o.object_) {}
  RefPtr(RefPtr&& o) noexcept : object_(std::exchange(o.object_, nullptr)) {}
  RefPtr& operator=(RefPtr o) noexcept { std::swap(object_, o.object_); return *this; }
  ~RefPtr() { if (object_) object_->release(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() { RefPtr().swapWith(*this); }

 private:
  void swapWith(RefPtr& o) { std::swap(object_, o.object_); }
  T* object_ = nullptr;
};

// The last step of a create(...) factory, for a freshly allocated object whose initialisation has
// run: on success hands it to the release pool and returns it, on failure deletes it and returns
// null. The caller checks the allocation itself before initialising.
template <class T>
T* autoreleaseIfInitialised(T* object, bool initialised) {
  if (!initialised) {
    delete object;
    return nullptr;
  }
  object->autorelease();
  return object;
}

// Allocates T, runs its init(args...), and hands it to the release pool; null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
  T* object = new (std::nothrow) T();
  if (!object) return nullptr;
  return autoreleaseIfInitialised(object, object->init(std::forward<Args>(args)...));
}

}  // namespace eng
