// A signalling event for threads: manual-reset (stays set until Reset) or
// auto-reset (one waiter takes it). Waits are in real milliseconds.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

class Event {
 public:
  explicit Event(bool manual_reset, bool initially_set = false) : manual_(manual_reset), set_(initially_set) {}

  void Set() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      set_ = true;
    }
    if (manual_) cv_.notify_all();
    else cv_.notify_one();
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(mu_);
    set_ = false;
  }
  bool IsSet() const {
    std::lock_guard<std::mutex> lock(mu_);
    return set_;
  }
  // True when the event was set within `ms` (kForever: no limit).
  bool Wait(uint32_t ms = kForever) {
    std::unique_lock<std::mutex> lock(mu_);
    auto ready = [this] { return set_; };
    if (ms == kForever) {
      cv_.wait(lock, ready);
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), ready)) {
      return false;
    }
    if (!manual_) set_ = false;
    return true;
  }

  static constexpr uint32_t kForever = 0xFFFFFFFFu;

 private:
  const bool manual_;
  bool set_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
};

}  // namespace plat
