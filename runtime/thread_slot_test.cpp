#include "runtime/thread_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> released{0};

// Each thread sees only its own value, and each value is released as its thread ends,
// after the thread's own thread_local storage has gone on Windows.
TEST(ThreadSlot, EachThreadHasItsOwnValueReleasedAsItEnds) {
  static ThreadSlot& slot = *new ThreadSlot([](void* value) {
    released += *static_cast<int*>(value);
    delete static_cast<int*>(value);
  });
  std::thread one([] {
    slot.Set(new int(1));
    EXPECT_EQ(*static_cast<int*>(slot.Get()), 1);
  });
  one.join();
  std::thread ten([] {
    EXPECT_EQ(slot.Get(), nullptr);
    slot.Set(new int(10));
  });
  ten.join();
  std::thread none([] { EXPECT_EQ(slot.Get(), nullptr); });
  none.join();
  EXPECT_EQ(released, 11);
  EXPECT_EQ(slot.Get(), nullptr);
}

}  // namespace
