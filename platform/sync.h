// Manual-reset events whose waits go through a Clock, the way the sound
// threads hand work to each other.
// Every wait goes through a Clock, so under the virtual clock a time-out is
// a virtual one.
#pragma once
#include <cstddef>
#include <cstdint>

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
  // Some thread has waited on this event (so someone will reset it).
  bool HasWaiter() const;
  // Waits, in real time and at most `real_ms`, until the event is reset:
  // the headless audio output lets a thread that handles its position
  // events finish before the mix goes on. True when it was reset.
  bool WaitForReset(uint32_t real_ms);

 private:
  friend int WaitAny(Clock&, ClockEvent* const*, size_t, uint32_t);
  // Guarded by the lock all events share.
  bool set_;
  bool waited_ = false;
};

// Waits until one of `events` is set; returns the lowest index of a set one,
// or -1 when `ms` passed first.
int WaitAny(Clock& clock, ClockEvent* const* events, size_t count, uint32_t ms = kWaitForever);

}  // namespace plat
