#include "platform/sync.h"

#include <chrono>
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
  return waited_;
}

bool ClockEvent::Wait(Clock& clock, uint32_t ms) {
  ClockEvent* self = this;
  return WaitAny(clock, &self, 1, ms) == 0;
}

bool ClockEvent::WaitForReset(uint32_t real_ms) {
  std::unique_lock<std::mutex> l(HubMutex());
  return HubCv().wait_for(l, std::chrono::milliseconds(real_ms), [this] { return !set_; });
}

int WaitAny(Clock& clock, ClockEvent* const* events, size_t count, uint32_t ms) {
  std::unique_lock<std::mutex> l(HubMutex());
  for (size_t i = 0; i < count; ++i) events[i]->waited_ = true;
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
  clock.TimedWait(l, HubCv(), ms, any);
  return any() ? found : -1;
}

}  // namespace plat
