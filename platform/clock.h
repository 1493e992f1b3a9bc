// Millisecond clock of the engine. Values are u32 and wrap after 49.7 days, so
// every due test is written as Elapsed(now, base, period) in u32 arithmetic.
#pragma once
#include <atomic>
#include <cstdint>

namespace plat {

// True when more than `period` ms have passed from `base` to `now`, wrap-safe.
inline bool Elapsed(uint32_t now, uint32_t base, uint32_t period) {
  return static_cast<uint32_t>(now - base) > period;
}

// Signed distance a - b, wrap-safe for spans under 24.8 days.
inline int32_t TimeDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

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
};

class RealClock final : public Clock {
 public:
  RealClock();
  uint32_t Now() override;
  void Sleep(uint32_t ms) override;

 private:
  uint64_t origin_ns_;
  uint32_t offset_;
};

// Time that only the engine's own waits, sleeps and loop advance. Thread-safe:
// stream threads may read it while the main thread moves it.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(uint32_t start = 0) : now_(start) {}
  uint32_t Now() override { return now_.load(std::memory_order_acquire); }
  uint32_t Poll() override { return now_.fetch_add(poll_step_, std::memory_order_acq_rel) + poll_step_; }
  void Sleep(uint32_t ms) override { Advance(ms); }
  void Advance(uint32_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }
  void Set(uint32_t t) { now_.store(t, std::memory_order_release); }
  // How far one Poll() moves time (1 ms by default).
  void SetPollStep(uint32_t ms) { poll_step_ = ms; }

 private:
  std::atomic<uint32_t> now_;
  uint32_t poll_step_ = 1;
};

}  // namespace plat
