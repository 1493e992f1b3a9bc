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

// A periodic timer started by Clock::StartTimer. Kill() stops it: called
// from another thread it returns only after a running tick has finished;
// called from inside the tick it only stops the next ones. The destructor kills.
class PeriodicTimer {
 public:
  virtual ~PeriodicTimer() = default;
  virtual void Kill() = 0;
};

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
  // is true or `ms` have passed on this clock. Returns done().
  virtual bool TimedWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                         const std::function<bool()>& done) = 0;
  // Calls `tick` every `period_ms` (at least 1) from now on: on a thread of
  // its own for the real clock, at each virtual moment for the virtual one.
  virtual std::unique_ptr<PeriodicTimer> StartTimer(uint32_t period_ms, std::function<void()> tick) = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  uint32_t Now() override;
  void Sleep(uint32_t ms) override;
  bool TimedWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                 const std::function<bool()>& done) override;
  std::unique_ptr<PeriodicTimer> StartTimer(uint32_t period_ms, std::function<void()> tick) override;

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
  void Sleep(uint32_t ms) override { Advance(ms); }
  void Advance(uint32_t ms);
  // Moves the clock to `t` (forward only: a `t` in the past is ignored).
  void Set(uint32_t t);
  // How far one Poll() moves time (1 ms by default).
  void SetPollStep(uint32_t ms) { poll_step_ = ms; }

  bool TimedWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                 const std::function<bool()>& done) override;
  std::unique_ptr<PeriodicTimer> StartTimer(uint32_t period_ms, std::function<void()> tick) override;

  // Runs `task` when the clock reaches `Now() + delay` (0: at the next move).
  // Returns an id for Cancel.
  uint64_t Schedule(uint32_t delay, std::function<void()> task, uint32_t period = 0);
  // Drops a scheduled task; when it is running on another thread, waits for it.
  void Cancel(uint64_t id);
  // Called with the time at every moment the clock stops at; returns an id.
  uint64_t AddObserver(std::function<void(uint32_t)> observer);
  void RemoveObserver(uint64_t id);

 private:
  struct Task {
    uint64_t id;
    uint32_t period;
    std::function<void()> fn;
  };
  void NotifyObservers(uint32_t now);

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
  bool notifying_ = false;
  int woken_ = 0;  // threads a timed wait woke that have not waited again
};

}  // namespace plat
