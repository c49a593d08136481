#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/SmallBlockPool.h"

namespace eng {

namespace detail {
template <class T>
inline constexpr bool isStdFunction = false;
template <class R, class... A>
inline constexpr bool isStdFunction<std::function<R(A...)>> = true;
}  // namespace detail

// A void() callable held inside its owner when it is small (a lambda capturing a few pointers or a
// short string), in a recycled block otherwise: what a call-back action keeps instead of a
// std::function, so that making one costs no heap allocation.
class SmallCallback {
 public:
  SmallCallback() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SmallCallback>>>
  SmallCallback(F&& callable) {  // NOLINT: implicit, as std::function is
    using Stored = std::decay_t<F>;
    if constexpr (std::is_pointer_v<Stored> || detail::isStdFunction<Stored>) {
      if (!callable) return;  // a null function pointer or an empty std::function: nothing to call
    }
    void* place = sizeof(Stored) <= kInlineBytes && alignof(Stored) <= alignof(std::max_align_t)
                      ? static_cast<void*>(inline_)
                      : blocks::allocate(sizeof(Stored));
    object_ = new (place) Stored(std::forward<F>(callable));
    invoke_ = [](void* object) { (*static_cast<Stored*>(object))(); };
    destroy_ = [](void* object, bool held) {
      static_cast<Stored*>(object)->~Stored();
      if (!held) blocks::release(object, sizeof(Stored));
    };
  }
  SmallCallback(const SmallCallback&) = delete;
  SmallCallback& operator=(const SmallCallback&) = delete;
  ~SmallCallback() {
    if (object_) destroy_(object_, object_ == static_cast<void*>(inline_));
  }

  explicit operator bool() const { return object_ != nullptr; }
  void operator()() const { invoke_(object_); }

 private:
  static constexpr std::size_t kInlineBytes = 48;
  alignas(std::max_align_t) unsigned char inline_[kInlineBytes];
  void* object_ = nullptr;
  void (*invoke_)(void*) = nullptr;
  void (*destroy_)(void*, bool held) = nullptr;
};

}  // namespace eng
