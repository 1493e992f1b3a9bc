#include "platform/clock.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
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

// A skipping timer on the virtual clock: every period is counted (and is a
// moment of the clock); the tick comes in the periods it asks for, or, not
// skipping, in each; a poke brings it to the next period.
TEST(Clock, SkippingTimersCountEveryPeriodAndTickWhenAsked) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip);
    VirtualClock c(0);
    c.SetTimersSkip(skip);
    std::vector<uint64_t> given;
    std::unique_ptr<PeriodicTimer> t = c.StartSkippingTimer(2, [&](uint64_t period) {
      given.push_back(period);
      return period + 10;
    });
    c.Advance(50);  // periods 1..25
    EXPECT_EQ(t->PeriodsPassed(), 25u);
    if (skip) {
      EXPECT_EQ(given, (std::vector<uint64_t>{1, 11, 21}));
      t->Poke();
      c.Advance(2);
      EXPECT_EQ(given.back(), 26u) << "the poke brought the tick to the next period";
    } else {
      EXPECT_EQ(given.size(), 25u);
    }
    t->Kill();
  }
}

// The real clock's skipping timer sleeps to the period its tick asked for;
// a poke from another thread wakes it for the next period.
TEST(Clock, RealSkippingTimerSleepsToThePeriodAskedForAndWakesOnAPoke) {
  RealClock c;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<uint64_t> given;
  uint64_t ask = 10;
  std::unique_ptr<PeriodicTimer> t = c.StartSkippingTimer(2, [&](uint64_t period) {
    std::lock_guard<std::mutex> l(mu);
    given.push_back(period);
    cv.notify_all();
    return period + ask;
  });
  std::unique_lock<std::mutex> l(mu);
  ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return given.size() >= 3; }));
  EXPECT_EQ(given[0], 1u);
  EXPECT_EQ(given[1], 11u);
  EXPECT_EQ(given[2], 21u);
  ask = 1000000;  // about half an hour
  const size_t before = given.size() + 1;  // the tick that takes this answer may still come
  ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return given.size() >= before; }));
  l.unlock();
  const uint64_t passed = t->PeriodsPassed();
  t->Poke();
  l.lock();
  ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return given.size() > before; }));
  EXPECT_GT(given.back(), passed);
  EXPECT_LT(given.back(), given[before - 1] + 1000000);
  l.unlock();
  t->Kill();
}

}  // namespace
}  // namespace plat
