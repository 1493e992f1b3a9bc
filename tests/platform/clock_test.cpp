#include "platform/clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace plat {
namespace {

TEST(Clock, ElapsedIsWrapSafe) {
  EXPECT_FALSE(Elapsed(16, 0, 17));
  EXPECT_FALSE(Elapsed(17, 0, 17));
  EXPECT_TRUE(Elapsed(18, 0, 17));
  // The base just below 2^32, the clock past the wrap.
  EXPECT_TRUE(Elapsed(5, 0xFFFFFFF0u, 17));
  EXPECT_FALSE(Elapsed(0, 0xFFFFFFF0u, 17));
}

TEST(Clock, VirtualTimeMovesOnlyByWaitsAndPolls) {
  VirtualClock c(100);
  EXPECT_EQ(c.Now(), 100u);
  c.Sleep(40);
  EXPECT_EQ(c.Now(), 140u);
  c.WaitUntil(200);
  EXPECT_EQ(c.Now(), 200u);
  EXPECT_EQ(c.Poll(), 201u);
  // A loop polling for a moment ends.
  while (TimeDiff(c.Poll(), 300) < 0) {
  }
  EXPECT_EQ(c.Now(), 300u);
}

TEST(Clock, JumpingAheadRunsAMissedPeriodOnceAndOneShotTasksAtTheirTime) {
  VirtualClock c(0);
  std::vector<uint32_t> ticks;
  std::vector<uint32_t> once;
  uint64_t periodic = c.Schedule(1, [&] { ticks.push_back(c.Now()); }, 1);
  c.Schedule(500, [&] { once.push_back(c.Now()); });
  c.JumpTo(86400000);
  EXPECT_EQ(once, std::vector<uint32_t>{500});
  EXPECT_EQ(ticks, std::vector<uint32_t>{86400000});
  c.Advance(2);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{86400000, 86400001, 86400002})) << "the period goes on from the jump";
  c.JumpTo(5);  // backwards: ignored
  EXPECT_EQ(c.Now(), 86400002u);
  c.Cancel(periodic);
}

TEST(Clock, VirtualClockReadFromAnotherThread) {
  VirtualClock c(0);
  std::thread t([&] {
    for (int i = 0; i < 1000; ++i) c.Advance(1);
  });
  uint32_t last = 0;
  for (int i = 0; i < 1000; ++i) {
    uint32_t n = c.Now();
    EXPECT_GE(n, last);
    last = n;
  }
  t.join();
  EXPECT_EQ(c.Now(), 1000u);
}

TEST(Clock, RealClockSleeps) {
  RealClock c;
  uint32_t a = c.Now();
  c.Sleep(20);
  EXPECT_GE(c.Now() - a, 19u);
}

}  // namespace
}  // namespace plat
