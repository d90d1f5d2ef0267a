// SPROUT_ASSERT is on in this build whatever NDEBUG says, and the engine's main-thread rule
// stops a call made from another thread.
#include "engine/core/assert.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/runtime/director.h"
#include "engine/runtime/scheduler.h"
#include "engine/scene/node.h"
#include "engine/testing/harness.h"

TEST(AssertDeathTest, ABrokenInvariantStopsWithFileLineAndMessage) {
#if !(defined(SPROUT_ASSERTS) && SPROUT_ASSERTS)
  GTEST_SKIP() << "built without SPROUT_ASSERTS";
#endif
  const int slots = 3;
  EXPECT_DEATH(SPROUT_ASSERT(slots == 4, "the board has %d slots", slots),
               "assert_test.cpp:[0-9]+: the board has 3 slots \\(slots == 4\\)");
  SPROUT_ASSERT(slots == 3, "never shown");
}

TEST(AssertDeathTest, EngineObjectsAreMadeOnTheMainThreadOnly) {
#if !(defined(SPROUT_ASSERTS) && SPROUT_ASSERTS)
  GTEST_SKIP() << "built without SPROUT_ASSERTS";
#endif
  engine::Harness h;  // its Director makes this thread the main one
  engine::AutoreleasePool::Scope pool;
  EXPECT_NE(engine::Node::create(), nullptr);
  EXPECT_DEATH(
      {
        std::thread other([] { engine::Node::create(); });
        other.join();
      },
      "autoreleasing an object from a thread other than the main one");
  static int owner;
  engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
  EXPECT_DEATH(
      {
        std::thread other([scheduler] {
          scheduler->schedule([](float) {}, static_cast<const void*>(&owner), 1.f, false, "t");
        });
        other.join();
      },
      "scheduling a timer from a thread other than the main one");
}
