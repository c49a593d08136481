/*
 * Replaces the program's global allocation operators with counting ones and checks that a scene
 * full of running actions and timers gets through 600 frames without touching the heap. The
 * operators count only while a flag is up, so building the scene and the test framework's own work
 * stay out of the figure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Action.h"
#include "engine/Scene.h"
#include "engine/backends/headless/HeadlessRuntime.h"

// Counts heap allocations while a test asks for it.
namespace {
// Both are initialised at compile time, so operator new can read them even when a static
// initialiser allocates before main.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

namespace {
void* countedAllocation(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the callers would take for a failed allocation.
  return std::malloc(size ? size : 1);
}
}  // namespace

// Every plain form is replaced together, so that each allocation and its release meet.
void* operator new(std::size_t size) {
  if (void* p = countedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = countedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace eng;

TEST(AllocationTest, SteadyFramesOfActionsAndTimersAllocateNothing) {
  HeadlessRuntime runtime;
  Scene* scene = Scene::create();
  runtime.director().runWithScene(scene);
  int ticks = 0;
  std::string big(64, 'x');  // a capture too large for std::function's small buffer
  scene->schedule([&ticks, big](float) { ticks += static_cast<int>(big.size() > 0); }, 0.02, "clock");
  scene->scheduleOnce([](float) {}, 100.0, "later");
  for (int i = 0; i < 20; ++i) {
    Node* node = Node::create();
    scene->addChild(node);
    // A lap takes 0.4 s, or 24 frames, so the measured 600 frames include about 25 restarts of
    // each sequence.
    node->runAction(RepeatForever::create(
        Sequence::make(MoveBy::create(0.3, Vec2(1, 0)), Delay::create(0.1), CallBack::create([&ticks] { ++ticks; }))));
    node->runAction(MoveBy::create(50, Vec2(0, 5)));
  }
  runtime.frames(2);  // lets the pools settle
  allocations = 0;
  counting = true;
  runtime.frames(600);
  // Lowered before the checks, which may allocate themselves.
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  // Guards against an empty success: a scene that stood still would allocate nothing either.
  EXPECT_GT(ticks, 0);
}
