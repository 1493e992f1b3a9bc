#include "platform/clock.h"

#include <chrono>
#include <thread>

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

}  // namespace plat
