/*
 * Checks that a manual-reset Event frees both waiting threads and stays set, while an auto-reset
 * one is used up by a single wait.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace plat {
namespace {

TEST(Event, ManualResetReleasesEveryWaiterUntilReset) {
  Event e(true);
  std::atomic<int> woke{0};
  std::thread a([&] { e.Wait(); ++woke; });
  std::thread b([&] { e.Wait(); ++woke; });
  e.Set();
  a.join();
  b.join();
  EXPECT_EQ(woke.load(), 2);
  EXPECT_TRUE(e.IsSet());
  e.Reset();
  EXPECT_FALSE(e.Wait(1));
}

TEST(Event, AutoResetIsTakenByOneWait) {
  Event e(false, true);
  EXPECT_TRUE(e.Wait(0));
  // The wait above consumed the initial set state.
  EXPECT_FALSE(e.Wait(1));
  std::thread t([&] { e.Set(); });
  EXPECT_TRUE(e.Wait(2000));
  t.join();
}

}  // namespace
}  // namespace plat
