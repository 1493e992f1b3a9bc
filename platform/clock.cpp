#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace plat {

void Clock::WaitUntil(uint32_t t) {
  for (;;) {
    int32_t left = TimeDiff(t, Now());
    if (left <= 0) return;
    Sleep(static_cast<uint32_t>(left));
  }
}

static uint64_t SteadyNs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

RealClock::RealClock() : origin_ns_(SteadyNs()), offset_(1000) {}

uint32_t RealClock::Now() {
  return static_cast<uint32_t>((SteadyNs() - origin_ns_) / 1000000u) + offset_;
}

void RealClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool RealClock::TimedWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                          const std::function<bool()>& done, WaitTicket*) {
  if (ms == kWaitForever) {
    cv.wait(lock, done);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(ms), done);
}

namespace {

// A timer's own thread. Kill from another thread waits for it to end; from
// its tick it only stops the next ones.
class TimerThread : public PeriodicTimer {
 public:
  void Kill() override {
    {
      std::lock_guard<std::mutex> l(mu_);
      killed_ = true;
    }
    cv_.notify_all();
    if (std::this_thread::get_id() == thread_.get_id()) return;
    if (thread_.joinable()) thread_.join();
  }

 protected:
  // The first step of the destructor of a timer (a timer deleted from its
  // own tick lets its thread end by itself).
  void End() {
    Kill();
    if (thread_.joinable()) thread_.detach();
  }
  std::mutex mu_;
  std::condition_variable cv_;
  bool killed_ = false;
  std::thread thread_;
};

// A thread that sleeps to absolute deadlines, so the ticks keep their period
// on average whatever a tick costs.
class ThreadTimer final : public TimerThread {
 public:
  ThreadTimer(uint32_t period_ms, std::function<void()> tick) : tick_(std::move(tick)) {
    auto period = std::chrono::milliseconds(period_ms ? period_ms : 1);
    thread_ = std::thread([this, period] { Run(period); });
  }
  ~ThreadTimer() override { End(); }

 private:
  void Run(std::chrono::milliseconds period) {
    auto next = std::chrono::steady_clock::now() + period;
    for (;;) {
      {
        std::unique_lock<std::mutex> l(mu_);
        if (cv_.wait_until(l, next, [this] { return killed_; })) return;
      }
      tick_();
      next += period;
      // After a long stall the timer does not race to make up every lost tick.
      auto now = std::chrono::steady_clock::now();
      if (now > next + 20 * period) next = now;
    }
  }

  std::function<void()> tick_;
};

// Which period a skipping timer gives its tick next, kept under the timer's
// lock. A poke while the tick runs holds until the tick has answered.
class SkipPlan {
 public:
  uint64_t next() const { return next_; }
  // The tick runs for `period`.
  void Give(uint64_t period) {
    last_ = period;
    in_tick_ = true;
  }
  // It answered `ask`.
  void Answered(uint64_t ask) {
    in_tick_ = false;
    next_ = std::max(std::min(ask, poke_at_), last_ + 1);
    poke_at_ = kNone;
  }
  // `passed` periods have come: the next tick comes in the period after.
  void Poke(uint64_t passed) {
    const uint64_t at = std::max(passed, last_) + 1;
    if (in_tick_)
      poke_at_ = std::min(poke_at_, at);
    else
      next_ = std::min(next_, at);
  }

 private:
  static constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
  uint64_t last_ = 0;
  uint64_t next_ = 1;
  bool in_tick_ = false;
  uint64_t poke_at_ = kNone;
};

// A skipping timer over a plain one that runs every period: the periods
// counted are those it ran, and the tick is called in each (or, skipping,
// in those it asked for).
class CountingTimer final : public PeriodicTimer {
 public:
  CountingTimer(Clock& clock, uint32_t period_ms, SkippingTick tick, bool skip) : tick_(std::move(tick)), skip_(skip) {
    inner_ = clock.StartTimer(period_ms, [this] { Period(); });
  }
  ~CountingTimer() override { Kill(); }
  void Kill() override {
    if (inner_) inner_->Kill();
  }
  uint64_t PeriodsPassed() override {
    std::lock_guard<std::mutex> l(mu_);
    return passed_;
  }
  void Poke() override {
    std::lock_guard<std::mutex> l(mu_);
    plan_.Poke(passed_);
  }

 private:
  void Period() {
    uint64_t period = 0;
    {
      std::lock_guard<std::mutex> l(mu_);
      period = ++passed_;
      if (skip_ && period < plan_.next()) return;
      plan_.Give(period);
    }
    const uint64_t ask = tick_(period);
    std::lock_guard<std::mutex> l(mu_);
    plan_.Answered(ask);
  }

  SkippingTick tick_;
  const bool skip_;
  std::mutex mu_;
  uint64_t passed_ = 0;
  SkipPlan plan_;
  std::unique_ptr<PeriodicTimer> inner_;
};

// The real clock's skipping timer: a thread that sleeps to the deadline of
// the period its tick asked for (or an earlier one a poke brought).
class SkippingThreadTimer final : public TimerThread {
 public:
  SkippingThreadTimer(uint32_t period_ms, SkippingTick tick)
      : tick_(std::move(tick)),
        period_(std::chrono::milliseconds(period_ms ? period_ms : 1)),
        origin_(std::chrono::steady_clock::now()) {
    thread_ = std::thread([this] { Run(); });
  }
  ~SkippingThreadTimer() override { End(); }
  uint64_t PeriodsPassed() override {
    std::lock_guard<std::mutex> l(mu_);
    return PassedLocked(std::chrono::steady_clock::now());
  }
  void Poke() override {
    {
      std::lock_guard<std::mutex> l(mu_);
      plan_.Poke(PassedLocked(std::chrono::steady_clock::now()));
    }
    cv_.notify_all();
  }

 private:
  using TimePoint = std::chrono::steady_clock::time_point;
  uint64_t PassedLocked(TimePoint now) const {
    return now <= origin_ ? 0 : static_cast<uint64_t>((now - origin_) / period_);
  }
  TimePoint DeadlineLocked(uint64_t period) const { return origin_ + period_ * static_cast<int64_t>(period); }
  void Run() {
    std::unique_lock<std::mutex> l(mu_);
    for (;;) {
      if (killed_) return;
      const TimePoint due = DeadlineLocked(plan_.next());
      const TimePoint now = std::chrono::steady_clock::now();
      if (now < due) {
        // Woken early by a poke or a kill, or at the deadline: looked at again.
        cv_.wait_until(l, due);
        continue;
      }
      // After a long stall the timer does not race to make up every lost
      // period: they are dropped, and the periods count on from now.
      if (now > due + 20 * period_) origin_ += now - due;
      const uint64_t period = plan_.next();
      plan_.Give(period);
      l.unlock();
      const uint64_t ask = tick_(period);
      l.lock();
      plan_.Answered(ask);
    }
  }

  SkippingTick tick_;
  const std::chrono::milliseconds period_;
  TimePoint origin_;
  SkipPlan plan_;
};

class VirtualTimer final : public PeriodicTimer {
 public:
  VirtualTimer(VirtualClock& clock, uint32_t period, std::function<void()> tick) : clock_(clock) {
    id_ = clock_.Schedule(period, std::move(tick), period);
  }
  ~VirtualTimer() override { Kill(); }
  void Kill() override {
    uint64_t id = id_.exchange(0);
    if (id) clock_.Cancel(id);
  }

 private:
  VirtualClock& clock_;
  std::atomic<uint64_t> id_{0};
};

// The thread a timed wait of the virtual clock woke. Until it waits again
// (or a step's patience runs out), the clock does not move on, so what it
// does happens at the moment it was woken.
thread_local VirtualClock* t_woken_by = nullptr;

// The clock whose worker the current thread is.
thread_local Clock* t_worker_of = nullptr;

// How long the clock waits for running workers before it moves on anyway,
// so that a worker stuck outside the clock's waits shows as a message, not
// a hang.
constexpr auto kWorkerPatience = std::chrono::seconds(60);

}  // namespace

std::unique_ptr<PeriodicTimer> RealClock::StartTimer(uint32_t period_ms, std::function<void()> tick) {
  return std::make_unique<ThreadTimer>(period_ms, std::move(tick));
}

std::unique_ptr<PeriodicTimer> RealClock::StartSkippingTimer(uint32_t period_ms, SkippingTick tick) {
  return std::make_unique<SkippingThreadTimer>(period_ms, std::move(tick));
}

std::unique_ptr<PeriodicTimer> Clock::StartSkippingTimer(uint32_t period_ms, SkippingTick tick) {
  return std::make_unique<CountingTimer>(*this, period_ms, std::move(tick), timers_skip_);
}

// ---------------------------------------------------------------------------
// Virtual clock.

VirtualClock::~VirtualClock() = default;

uint32_t VirtualClock::Poll() {
  Advance(poll_step_);
  return Now();
}

void VirtualClock::Sleep(uint32_t ms) {
  if (t_worker_of != this) {
    Advance(ms);
    return;
  }
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock<std::mutex> l(m);
  WorkerWait(l, cv, ms, [] { return false; }, nullptr);
}

void VirtualClock::Set(uint32_t t) {
  int32_t d = TimeDiff(t, Now());
  if (d > 0) Advance(static_cast<uint32_t>(d));
}

void VirtualClock::JumpTo(uint32_t t) {
  int32_t d = TimeDiff(t, Now());
  if (d <= 0) return;
  {
    std::lock_guard<std::mutex> l(mu_);
    jumped_ = true;
    jump_from_ = Now();
    jump_to_ = t;
    const uint64_t target = vnow_ + static_cast<uint64_t>(d);
    std::vector<std::pair<std::pair<uint64_t, uint64_t>, Task>> missed;
    for (auto it = tasks_.begin(); it != tasks_.end() && it->first.first < target;) {
      if (it->second.period) {
        missed.emplace_back(std::make_pair(target, it->first.second), std::move(it->second));
        it = tasks_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& m : missed) tasks_.emplace(m.first, std::move(m.second));
  }
  Advance(static_cast<uint32_t>(d));
}

uint64_t VirtualClock::Schedule(uint32_t delay, std::function<void()> task, uint32_t period) {
  std::lock_guard<std::mutex> l(mu_);
  return ScheduleLocked(delay, std::move(task), period);
}

uint64_t VirtualClock::ScheduleLocked(uint32_t delay, std::function<void()> task, uint32_t period) {
  uint64_t id = next_id_++;
  tasks_.emplace(std::make_pair(vnow_ + delay, next_id_++), Task{id, period, std::move(task)});
  return id;
}

void VirtualClock::Cancel(uint64_t id) {
  std::unique_lock<std::mutex> l(mu_);
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    it = it->second.id == id ? tasks_.erase(it) : std::next(it);
  }
  if (advancing_ != std::this_thread::get_id()) cv_.wait(l, [&] { return running_ != id; });
}

bool VirtualClock::LastSuspension(uint32_t* from, uint32_t* to) {
  std::lock_guard<std::mutex> l(mu_);
  *from = jump_from_;
  *to = jump_to_;
  return jumped_;
}

uint64_t VirtualClock::AddObserver(std::function<void(uint32_t)> observer) {
  std::lock_guard<std::mutex> l(mu_);
  uint64_t id = next_id_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void VirtualClock::RemoveObserver(uint64_t id) {
  std::unique_lock<std::mutex> l(mu_);
  if (advancing_ != std::this_thread::get_id()) cv_.wait(l, [&] { return !notifying_; });
  observers_.erase(id);
}

void VirtualClock::NotifyObservers(uint32_t now) {
  std::vector<std::function<void(uint32_t)>*> list;
  {
    std::lock_guard<std::mutex> l(mu_);
    notifying_ = true;
    for (auto& [id, fn] : observers_) list.push_back(&fn);
  }
  for (auto* fn : list) (*fn)(now);
  {
    std::lock_guard<std::mutex> l(mu_);
    notifying_ = false;
  }
  cv_.notify_all();
}

void VirtualClock::AddWorker() {
  std::lock_guard<std::mutex> l(mu_);
  ++busy_;
}

void VirtualClock::EnterWorker() { t_worker_of = this; }

void VirtualClock::RemoveWorker() {
  {
    std::lock_guard<std::mutex> l(mu_);
    --busy_;
  }
  cv_.notify_all();
}

void VirtualClock::OnWorkerWoken() {
  std::lock_guard<std::mutex> l(mu_);
  ++busy_;
}

int VirtualClock::RunningWorkers() {
  std::lock_guard<std::mutex> l(mu_);
  return busy_;
}

void VirtualClock::SettleLocked(std::unique_lock<std::mutex>& l) {
  if (t_worker_of == this) return;
  if (!cv_.wait_for(l, kWorkerPatience, [&] { return busy_ <= 0; })) {
    std::fprintf(stderr, "virtual clock: %d worker thread(s) still running after %lld s; time moves on\n", busy_,
                 static_cast<long long>(kWorkerPatience.count()));
  }
}

void VirtualClock::Settle() {
  std::unique_lock<std::mutex> l(mu_);
  SettleLocked(l);
}

void VirtualClock::Advance(uint32_t ms) {
  std::unique_lock<std::mutex> l(mu_);
  if (advancing_ == std::this_thread::get_id()) {
    // From inside a task or an observer: time only moves.
    vnow_ += ms;
    now_.fetch_add(ms, std::memory_order_acq_rel);
    return;
  }
  cv_.wait(l, [&] { return advancing_ == std::thread::id(); });
  advancing_ = std::this_thread::get_id();
  uint64_t target = vnow_ + ms;
  for (;;) {
    // What the last step woke finishes at this moment: the workers until
    // they wait again; another thread that a timed wait woke gets a moment.
    SettleLocked(l);
    cv_.wait_for(l, std::chrono::seconds(1), [&] { return woken_ == 0; });
    woken_ = 0;
    auto it = tasks_.begin();
    if (it == tasks_.end() || it->first.first > target) break;
    uint64_t due = it->first.first;
    Task t = std::move(it->second);
    tasks_.erase(it);
    if (due > vnow_) {
      now_.fetch_add(static_cast<uint32_t>(due - vnow_), std::memory_order_acq_rel);
      vnow_ = due;
    }
    if (t.period) tasks_.emplace(std::make_pair(due + t.period, next_id_++), Task{t.id, t.period, t.fn});
    running_ = t.id;
    l.unlock();
    NotifyObservers(Now());
    t.fn();
    l.lock();
    running_ = 0;
    cv_.notify_all();
  }
  if (target > vnow_) {
    now_.fetch_add(static_cast<uint32_t>(target - vnow_), std::memory_order_acq_rel);
    vnow_ = target;
  }
  l.unlock();
  NotifyObservers(Now());
  l.lock();
  advancing_ = std::thread::id();
  cv_.notify_all();
}

bool VirtualClock::WorkerWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                              const std::function<bool()>& done, WaitTicket* ticket) {
  WaitTicket own;
  WaitTicket& t = ticket ? *ticket : own;
  t.woken = false;
  t.counted = true;
  uint64_t id = 0;
  {
    // The time-out is due from this moment: it is scheduled before the
    // worker counts as blocked, so the clock cannot move in between.
    std::lock_guard<std::mutex> l(mu_);
    if (ms != kWaitForever) {
      std::mutex* m = lock.mutex();
      id = ScheduleLocked(ms, [this, m, &t, &cv] {
        {
          std::lock_guard<std::mutex> g(*m);
          Wake(t);
        }
        cv.notify_all();
      });
    }
    --busy_;
  }
  cv_.notify_all();
  cv.wait(lock, [&] { return t.woken || done(); });
  // A condition made true without a Wake: the worker counts itself running.
  if (!t.woken) Wake(t);
  t.counted = false;
  if (id) {
    lock.unlock();
    Cancel(id);
    lock.lock();
  }
  return done();
}

bool VirtualClock::TimedWait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint32_t ms,
                             const std::function<bool()>& done, WaitTicket* ticket) {
  if (t_woken_by == this) {
    t_woken_by = nullptr;
    std::lock_guard<std::mutex> l(mu_);
    if (woken_ > 0) --woken_;
    cv_.notify_all();
  }
  if (done()) return true;
  if (ms == 0) return false;
  if (t_worker_of == this) return WorkerWait(lock, cv, ms, done, ticket);
  if (ms == kWaitForever) {
    cv.wait(lock, done);
    return true;
  }
  if (std::this_thread::get_id() == driver_) {
    // The driving thread moves the time a millisecond at a time, giving the
    // other threads a moment at each to do what they were woken for.
    for (uint32_t left = ms; left > 0; --left) {
      lock.unlock();
      Advance(1);
      std::this_thread::yield();
      lock.lock();
      if (done()) return true;
    }
    return false;
  }
  auto fired = std::make_shared<bool>(false);
  std::mutex* m = lock.mutex();
  uint64_t id = Schedule(ms, [this, fired, m, &cv] {
    {
      std::lock_guard<std::mutex> g(*m);
      *fired = true;
    }
    {
      std::lock_guard<std::mutex> g(mu_);
      ++woken_;
    }
    cv.notify_all();
  });
  cv.wait(lock, [&] { return *fired || done(); });
  bool was_fired = *fired;
  lock.unlock();
  Cancel(id);
  lock.lock();
  if (was_fired) t_woken_by = this;
  return done();
}

std::unique_ptr<PeriodicTimer> VirtualClock::StartTimer(uint32_t period_ms, std::function<void()> tick) {
  return std::make_unique<VirtualTimer>(*this, period_ms ? period_ms : 1, std::move(tick));
}

}  // namespace plat
