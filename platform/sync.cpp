#include "platform/sync.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace plat {

namespace {

// One lock and one condition for every event: waits on several events at
// once need them, and the sound code has only a handful of events.
std::mutex& HubMutex() {
  static std::mutex mu;
  return mu;
}

std::condition_variable& HubCv() {
  static std::condition_variable cv;
  return cv;
}

}  // namespace

ClockEvent::ClockEvent(bool signalled) : set_(signalled) {}

ClockEvent::~ClockEvent() = default;

void ClockEvent::Set() {
  {
    std::lock_guard<std::mutex> l(HubMutex());
    set_ = true;
    for (Waiter* w : waiters_) w->clock->Wake(*w->ticket);
  }
  HubCv().notify_all();
}

void ClockEvent::Reset() {
  {
    std::lock_guard<std::mutex> l(HubMutex());
    set_ = false;
  }
  HubCv().notify_all();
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
  ClockEvent::Waiter self{&clock, &ticket};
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
  clock.TimedWait(l, HubCv(), ms, any, &ticket);
  for (size_t i = 0; i < count; ++i) {
    std::vector<ClockEvent::Waiter*>& w = events[i]->waiters_;
    w.erase(std::remove(w.begin(), w.end(), &self), w.end());
  }
  return any() ? found : -1;
}

}  // namespace plat
