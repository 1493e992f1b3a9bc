#include "platform/sync.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace plat {

namespace {

// One lock for every event: waits on several events at once need it, and
// the sound code has only a handful of events. Each wait has a condition of
// its own, so a Set wakes only the threads that wait on that event (the
// stream player's three threads would otherwise all wake at each one's
// step).
std::mutex& HubMutex() {
  static std::mutex mu;
  return mu;
}

}  // namespace

ClockEvent::ClockEvent(bool signalled) : set_(signalled) {}

ClockEvent::~ClockEvent() = default;

void ClockEvent::Set() {
  std::lock_guard<std::mutex> l(HubMutex());
  set_ = true;
  // Under the lock: a waiter's condition lives only as long as its wait.
  for (Waiter* w : waiters_) {
    w->clock->Wake(*w->ticket);
    w->cv->notify_all();
  }
}

// No wait ends on a reset: nobody is woken.
void ClockEvent::Reset() {
  std::lock_guard<std::mutex> l(HubMutex());
  set_ = false;
}

bool ClockEvent::IsSet() const {
  std::lock_guard<std::mutex> l(HubMutex());
  return set_;
}

bool ClockEvent::HasWaiter() const {
  std::lock_guard<std::mutex> l(HubMutex());
  return !waiters_.empty();
}

bool ClockEvent::Wait(Clock& clock, uint32_t ms) {
  ClockEvent* self = this;
  return WaitAny(clock, &self, 1, ms) == 0;
}

int WaitAny(Clock& clock, ClockEvent* const* events, size_t count, uint32_t ms) {
  std::unique_lock<std::mutex> l(HubMutex());
  WaitTicket ticket;
  std::condition_variable cv;
  ClockEvent::Waiter self{&clock, &ticket, &cv};
  for (size_t i = 0; i < count; ++i) events[i]->waiters_.push_back(&self);
  int found = -1;
  auto any = [&] {
    for (size_t i = 0; i < count; ++i) {
      if (events[i]->set_) {
        found = static_cast<int>(i);
        return true;
      }
    }
    return false;
  };
  clock.TimedWait(l, cv, ms, any, &ticket);
  for (size_t i = 0; i < count; ++i) {
    std::vector<ClockEvent::Waiter*>& w = events[i]->waiters_;
    w.erase(std::remove(w.begin(), w.end(), &self), w.end());
  }
  return any() ? found : -1;
}

}  // namespace plat
