// Millisecond clock of the engine. Values are u32 and wrap after 49.7 days, so
// every due test is written as Elapsed(now, base, period) in u32 arithmetic.
//
// The clock also owns the timed parts of waiting: timed waits on a condition
// and periodic timers go through it, so under the virtual clock they happen
// at virtual moments, in order, and the same run gives the same events.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

// True when more than `period` ms have passed from `base` to `now`, wrap-safe.
inline bool Elapsed(uint32_t now, uint32_t base, uint32_t period) {
  return static_cast<uint32_t>(now - base) > period;
}

// Signed distance a - b, wrap-safe for spans under 24.8 days.
inline int32_t TimeDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// A wait without a time limit.
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// One thread's wait through a clock, as the thread that ends it sees it.
// Guarded by the lock the wait is made under.
struct WaitTicket {
  bool woken = false;    // someone made the waiter's condition true, or its time ran out
  bool counted = false;  // the virtual clock counted the waiting worker as blocked
};

// A periodic timer started by Clock::StartTimer. Kill() stops it: called
// from another thread it returns only after a running tick has finished;
// called from inside the tick it only stops the next ones. The destructor kills.
class PeriodicTimer {
 public:
  virtual ~PeriodicTimer() = default;
  virtual void Kill() = 0;
  // A timer of Clock::StartSkippingTimer: the periods that have come since
  // its start (the moment of period n is n periods after the start), and
  // Poke, from another thread: the tick runs in the next period whatever it
  // answered last (its owner changed what there is to do). A plain timer
  // answers 0 and ignores the poke.
  virtual uint64_t PeriodsPassed() { return 0; }
  virtual void Poke() {}
};

// The tick of a timer that may let the periods without work pass: it gets
// the number of its period (1 the first after the start) and answers the
// number of the period of its next work (one not past the period it got
// means the next). The periods it let pass are not given to it: its owner
// counts them from the period numbers.
using SkippingTick = std::function<uint64_t(uint64_t period)>;

class Clock {
 public:
  virtual ~Clock() = default;
  // Current time in ms.
  virtual uint32_t Now() = 0;
  // Reads the clock from inside a loop that polls it until a moment comes
  // (effects paced by the clock). The virtual clock advances a little on each
  // such read so the loop ends; the real clock just reads.
  virtual uint32_t Poll() { return Now(); }
  // Blocks the calling thread for `ms` (virtual clock: moves time forward).
  virtual void Sleep(uint32_t ms) = 0;
  // Sleeps until Now() has reached `t`.
  void WaitUntil(uint32_t t);

  // Waits on `cv` (with `lock` held on entry and on return) until `done()`
  // is true or `ms` have passed on this clock. Returns done(). A waiter that
  // passes a ticket is told apart by Wake.
  virtual bool TimedWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                         const std::function<bool()>& done, WaitTicket* ticket = nullptr) = 0;
  // Called, with the waiter's lock held, by the thread that makes the
  // condition of the ticket's wait true (before it notifies).
  void Wake(WaitTicket& ticket) {
    if (ticket.woken) return;
    ticket.woken = true;
    if (ticket.counted) OnWorkerWoken();
  }

  // The engine's own worker threads (the stream player's): see WorkerThread.
  // Under the virtual clock a worker counts as running from AddWorker until
  // it waits through the clock, and again from the moment it is woken; the
  // clock does not move while one runs, so what a worker does happens at the
  // virtual moment it was woken. The real clock only runs the threads.
  // AddWorker is called by the thread that starts the worker, EnterWorker on
  // the worker itself, RemoveWorker by the worker as it ends.
  virtual void AddWorker() {}
  virtual void EnterWorker() {}
  virtual void RemoveWorker() {}
  // Returns once no worker runs (virtual clock; the real clock returns at
  // once). A worker calling it returns at once too.
  virtual void Settle() {}

  // Calls `tick` every `period_ms` (at least 1) from now on: on a thread of
  // its own for the real clock, at each virtual moment for the virtual one.
  virtual std::unique_ptr<PeriodicTimer> StartTimer(uint32_t period_ms, std::function<void()> tick) = 0;
  // As StartTimer, for a tick that says when it next has work (see
  // SkippingTick). The real clock's thread sleeps through the periods
  // without work, so a timer that is mostly idle costs no wake-ups. Here a
  // timer of StartTimer runs every period and the tick is called in each,
  // or, after SetTimersSkip(true), only in the periods it asked for: a
  // virtual clock keeps stopping at every period's moment either way, so
  // what it moves on them (the headless output) does not change.
  virtual std::unique_ptr<PeriodicTimer> StartSkippingTimer(uint32_t period_ms, SkippingTick tick);
  // For the timers started after it (tests of the ticks' owners).
  void SetTimersSkip(bool skip) { timers_skip_ = skip; }

 protected:
  // A worker counted as blocked was woken (with the waiter's lock held).
  virtual void OnWorkerWoken() {}

 private:
  bool timers_skip_ = false;
};

class RealClock final : public Clock {
 public:
  RealClock();
  uint32_t Now() override;
  void Sleep(uint32_t ms) override;
  bool TimedWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                 const std::function<bool()>& done, WaitTicket* ticket = nullptr) override;
  std::unique_ptr<PeriodicTimer> StartTimer(uint32_t period_ms, std::function<void()> tick) override;
  std::unique_ptr<PeriodicTimer> StartSkippingTimer(uint32_t period_ms, SkippingTick tick) override;

 private:
  uint64_t origin_ns_;
  uint32_t offset_;
};

// Time that only the engine's own waits, sleeps and loop advance. Thread-safe:
// stream threads may read it while the main thread moves it.
//
// Work can be scheduled at virtual moments (timers, the ends of timed waits);
// moving the clock forward runs each due piece at its own moment, in order,
// on the thread that moves the clock. Observers (the headless audio output)
// are told every moment the clock stops at.
class VirtualClock final : public Clock {
 public:
  // The thread that makes the clock drives it: its timed waits move the
  // time themselves, since no one else would.
  explicit VirtualClock(uint32_t start = 0) : now_(start), driver_(std::this_thread::get_id()) {}
  ~VirtualClock() override;
  uint32_t Now() override { return now_.load(std::memory_order_acquire); }
  uint32_t Poll() override;
  // Moves time forward; a worker's sleep is a timed wait instead.
  void Sleep(uint32_t ms) override;
  void Advance(uint32_t ms);
  // Moves the clock to `t` (forward only: a `t` in the past is ignored).
  void Set(uint32_t t);
  // Moves the clock to `t` as after a suspend of the machine: a periodic task
  // that missed periods runs once at `t` and keeps its period from there
  // (moving days ahead would otherwise run a 1 ms timer millions of times).
  void JumpTo(uint32_t t);
  // How far one Poll() moves time (1 ms by default).
  void SetPollStep(uint32_t ms) { poll_step_ = ms; }

  bool TimedWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                 const std::function<bool()>& done, WaitTicket* ticket = nullptr) override;
  std::unique_ptr<PeriodicTimer> StartTimer(uint32_t period_ms, std::function<void()> tick) override;

  void AddWorker() override;
  void EnterWorker() override;
  void RemoveWorker() override;
  void Settle() override;
  // Workers running now (tests).
  int RunningWorkers();

  // Runs `task` when the clock reaches `Now() + delay` (0: at the next move).
  // Returns an id for Cancel.
  uint64_t Schedule(uint32_t delay, std::function<void()> task, uint32_t period = 0);
  // Drops a scheduled task; when it is running on another thread, waits for it.
  void Cancel(uint64_t id);
  // Called with the time at every moment the clock stops at; returns an id.
  uint64_t AddObserver(std::function<void(uint32_t)> observer);
  void RemoveObserver(uint64_t id);
  // The span the last JumpTo skipped, as a device that sleeps through a
  // suspend sees it; false when the clock never jumped.
  bool LastSuspension(uint32_t* from, uint32_t* to);

 private:
  struct Task {
    uint64_t id;
    uint32_t period;
    std::function<void()> fn;
  };
  void NotifyObservers(uint32_t now);
  void OnWorkerWoken() override;
  bool WorkerWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                  const std::function<bool()>& done, WaitTicket* ticket);
  uint64_t ScheduleLocked(uint32_t delay, std::function<void()> task, uint32_t period = 0);
  // With mu_ held: waits until no worker runs.
  void SettleLocked(std::unique_lock<std::mutex>& l);

  std::atomic<uint32_t> now_;
  uint32_t poll_step_ = 1;

  std::mutex mu_;
  std::condition_variable cv_;
  uint64_t vnow_ = 0;  // 64-bit virtual time elapsed since construction
  uint64_t next_id_ = 1;
  std::multimap<std::pair<uint64_t, uint64_t>, Task> tasks_;  // (due, order) -> task
  uint64_t running_ = 0;
  std::thread::id advancing_;
  std::thread::id driver_;
  std::map<uint64_t, std::function<void(uint32_t)>> observers_;
  bool jumped_ = false;
  uint32_t jump_from_ = 0;
  uint32_t jump_to_ = 0;
  bool notifying_ = false;
  int woken_ = 0;  // threads a timed wait woke that have not waited again
  int busy_ = 0;   // workers running (not blocked in a wait of this clock)
};

}  // namespace plat
