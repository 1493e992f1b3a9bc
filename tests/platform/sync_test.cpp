#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace plat {
namespace {

TEST(VirtualTimer, TicksAtEveryVirtualPeriodInOrder) {
  VirtualClock c(1000);
  std::vector<uint32_t> at;
  auto t = c.StartTimer(2, [&] { at.push_back(c.Now()); });
  c.Sleep(9);
  EXPECT_EQ(at, (std::vector<uint32_t>{1002, 1004, 1006, 1008}));
  t->Kill();
  c.Sleep(10);
  EXPECT_EQ(at.size(), 4u);
}

TEST(VirtualTimer, KillFromInsideTheTickStopsTheNextOnes) {
  VirtualClock c;
  int ticks = 0;
  std::unique_ptr<PeriodicTimer> t;
  t = c.StartTimer(2, [&] {
    if (++ticks == 3) t->Kill();
  });
  c.Sleep(100);
  EXPECT_EQ(ticks, 3);
}

TEST(VirtualTimer, ObserversSeeEachMomentBeforeItsTask) {
  VirtualClock c;
  std::vector<uint32_t> seen;
  uint64_t id = c.AddObserver([&](uint32_t now) { seen.push_back(now); });
  auto t = c.StartTimer(3, [] {});
  c.Sleep(7);
  c.RemoveObserver(id);
  EXPECT_EQ(seen, (std::vector<uint32_t>{3, 6, 7}));
}

TEST(RealTimer, KillWaitsForARunningTick) {
  RealClock c;
  std::atomic<int> inside{0};
  std::atomic<int> ticks{0};
  auto t = c.StartTimer(1, [&] {
    inside = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ++ticks;
    inside = 0;
  });
  while (ticks < 2) std::this_thread::yield();
  t->Kill();
  EXPECT_EQ(inside.load(), 0);
  int n = ticks;
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ticks.load(), n);
}

TEST(ClockEvent, WaitAnyGivesTheLowestSetOne) {
  VirtualClock c;
  ClockEvent e[3];
  ClockEvent* list[3] = {&e[0], &e[1], &e[2]};
  e[2].Set();
  e[1].Set();
  EXPECT_EQ(WaitAny(c, list, 3, 0), 1);
  e[1].Reset();
  EXPECT_EQ(WaitAny(c, list, 3, 0), 2);
  e[2].Reset();
  EXPECT_EQ(WaitAny(c, list, 3, 0), -1);
}

TEST(ClockEvent, AVirtualTimeOutEndsAtItsVirtualMoment) {
  VirtualClock c(0);
  ClockEvent e;
  std::atomic<bool> done{false};
  std::atomic<uint32_t> woke_at{0};
  std::thread waiter([&] {
    bool set = e.Wait(c, 40);
    woke_at = c.Now();
    done = !set;
  });
  while (!e.HasWaiter()) std::this_thread::yield();
  c.Sleep(100);
  waiter.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(woke_at.load(), 40u) << "the clock waited for the woken thread before moving on";
}

TEST(ClockEvent, TheDrivingThreadsTimedWaitMovesTheClock) {
  VirtualClock c(0);
  ClockEvent e;
  EXPECT_FALSE(e.Wait(c, 25));
  EXPECT_EQ(c.Now(), 25u);
}

TEST(ClockEvent, SetFromAnotherThreadEndsAWait) {
  RealClock c;
  ClockEvent e;
  std::thread t([&] { e.Set(); });
  EXPECT_TRUE(e.Wait(c, 5000));
  t.join();
}

}  // namespace
}  // namespace plat
