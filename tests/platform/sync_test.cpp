/*
 * Checks the clocks, timers, events and worker threads against each other. On a VirtualClock, time
 * moves as the driving thread sleeps or waits, so ticks and time-outs fall on exact moments that
 * can be compared. The clock holds still while a thread it has woken is at work, which lets
 * workers fill plain vectors without a lock. The RealClock tests have no such exactness and check
 * order, counts and upper bounds instead.
 */
#include "platform/sync.h"
#include "platform/worker_thread.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace plat {
namespace {

TEST(VirtualTimer, TicksAtEveryVirtualPeriodInOrder) {
  VirtualClock c(1000);
  std::vector<uint32_t> at;
  auto t = c.StartTimer(2, [&] { at.push_back(c.Now()); });
  // The first tick comes one period after the start. The sleep ends at 1009, so 1008 is the last
  // tick and 1010 is not reached.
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
  // The tick uses t, which is assigned only when StartTimer returns; that works because no tick
  // runs until the Sleep below. Kill must not wait for the running tick here, as that tick is its
  // caller.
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
  // Ticks fall at 3 and 6; 7 is the end of the sleep, which observers see although no task is due.
  c.Sleep(7);
  c.RemoveObserver(id);
  EXPECT_EQ(seen, (std::vector<uint32_t>{3, 6, 7}));
}

TEST(RealTimer, KillWaitsForARunningTick) {
  RealClock c;
  std::atomic<int> inside{0};
  std::atomic<int> ticks{0};
  auto t = c.StartTimer(1, [&] {
    // Stays 1 for the 3 ms of the tick, so a Kill that returned too early would likely find it
    // still set.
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
  // Set in reverse order, so the result depends on the place in the list and not on which came
  // first. An event stays set until Reset, hence the second wait finds e[2].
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
  // No other thread is there to move the clock, so the wait has to do it itself.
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

// How often a thread of this process has blocked so far.
long VoluntarySwitches(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  // The match must be at the start of the line, or the "nonvoluntary" line would fit too. The
  // prefix is 24 characters long, and the number follows it.
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

// The stream player's threads each wait on their own events while the
// others set and reset theirs: a thread sleeps through all of that.
TEST(ClockEvent, OnlyASetOfAWaitedEventWakesTheWaiter) {
  RealClock c;
  ClockEvent mine;
  ClockEvent other;
  std::atomic<long> tid{0};
  std::thread waiter([&] {
    // Stored before the wait, so once HasWaiter is true the id is valid. It is the kernel's id, by
    // which /proc names threads.
    tid = static_cast<long>(::syscall(SYS_gettid));
    mine.Wait(c);
  });
  while (!mine.HasWaiter()) std::this_thread::yield();
  // Gives the waiter time to go from registered to really asleep before the first count.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const long before = VoluntarySwitches(tid);
  ASSERT_GE(before, 0);
  // If each set of the other event woke the waiter, the count would rise by about 40, far over the
  // 4 allowed for chance.
  for (int i = 0; i < 40; ++i) {
    other.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    other.Reset();
    mine.Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const long after = VoluntarySwitches(tid);
  EXPECT_LE(after - before, 4) << "woken by events it does not wait for";
  mine.Set();
  waiter.join();
}

// A worker woken by an event does its work at the moment of the Set, however
// long it takes in real time: the clock waits for it before moving on.
TEST(WorkerThread, AWokenWorkerRunsAtTheMomentItWasWoken) {
  VirtualClock c(100);
  ClockEvent go;
  ClockEvent stop;
  std::vector<uint32_t> seen;  // written by the worker only while the clock waits for it
  WorkerThread w;
  ASSERT_TRUE(w.Start(c, [&] {
    // stop comes first because WaitAny gives the lowest set index, so it wins when both are set.
    ClockEvent* list[2] = {&stop, &go};
    for (;;) {
      if (WaitAny(c, list, 2) == 0) return;
      // A clock that did not wait for the worker would have moved on by now, and the first entry
      // would not be 100.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      seen.push_back(c.Now());
      go.Reset();
    }
  }));
  for (int i = 0; i < 3; ++i) {
    go.Set();
    c.Sleep(50);
  }
  // The worker must be waiting again before seen is read from this thread.
  c.Settle();
  EXPECT_EQ(seen, (std::vector<uint32_t>{100, 150, 200}));
  stop.Set();
  w.Join();
  EXPECT_EQ(c.RunningWorkers(), 0);
}

// Time-outs of a worker end at their virtual moments, and the clock moves
// on only once the worker waits again.
TEST(WorkerThread, AWorkersTimeOutsComeAtTheirVirtualMoments) {
  VirtualClock c(0);
  std::atomic<bool> quit{false};
  std::vector<uint32_t> steps;
  ClockEvent never;
  WorkerThread w;
  ASSERT_TRUE(w.Start(c, [&] {
    while (!quit) {
      never.Wait(c, 40);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // 1000 ms hold 25 time-outs; the first five are enough to compare.
      if (steps.size() < 5) steps.push_back(c.Now());
    }
  }));
  c.Sleep(1000);
  EXPECT_EQ(steps, (std::vector<uint32_t>{40, 80, 120, 160, 200}));
  quit = true;
  // The clock no longer moves, so the worker's current wait would not time out. quit is set first
  // so that the woken loop ends.
  never.Set();
  w.Join();
}

TEST(WorkerThread, AWorkersSleepWaitsForTheVirtualTime) {
  VirtualClock c(0);
  std::atomic<uint32_t> woke{0};
  WorkerThread w;
  ASSERT_TRUE(w.Start(c, [&] {
    c.Sleep(300);
    woke = c.Now();
  }));
  // Stops one millisecond short of the worker's wake-up. The next sleep runs on to 399, yet the
  // worker must read 300.
  c.Sleep(299);
  EXPECT_EQ(woke.load(), 0u);
  c.Sleep(100);
  w.Join();
  EXPECT_EQ(woke.load(), 300u);
}

}  // namespace
}  // namespace plat
