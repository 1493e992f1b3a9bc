// Manual-reset events whose waits go through a Clock, the way the sound
// threads hand work to each other.
// Every wait goes through a Clock, so under the virtual clock a time-out is
// a virtual one, and a worker thread (see WorkerThread) woken by Set counts
// as running from the moment of the Set.
#pragma once
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <vector>

#include "platform/clock.h"

namespace plat {

class ClockEvent {
 public:
  explicit ClockEvent(bool signalled = false);
  ~ClockEvent();
  ClockEvent(const ClockEvent&) = delete;
  ClockEvent& operator=(const ClockEvent&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // Blocks until the event is set or `ms` passed on `clock`. True when set.
  bool Wait(Clock& clock, uint32_t ms = kWaitForever);
  // Some thread waits on this event now.
  bool HasWaiter() const;

 private:
  friend int WaitAny(Clock&, ClockEvent* const*, size_t, uint32_t);
  struct Waiter {
    Clock* clock;
    WaitTicket* ticket;
    std::condition_variable* cv;
  };
  // Guarded by the lock all events share.
  bool set_;
  std::vector<Waiter*> waiters_;
};

// Waits until one of `events` is set; returns the lowest index of a set one,
// or -1 when `ms` passed first.
int WaitAny(Clock& clock, ClockEvent* const* events, size_t count, uint32_t ms = kWaitForever);

}  // namespace plat
