// Key and button state in two forms: live (what the devices say now) and as of
// the last message the main thread took from its queue.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "platform/types.h"

namespace plat {

class InputState {
 public:
  bool LiveHeld(uint8_t vk) const { return live_[vk].load(std::memory_order_relaxed); }
  bool SyncHeld(uint8_t vk) const { return sync_[vk]; }
  void SetLive(uint8_t vk, bool held) { live_[vk].store(held, std::memory_order_relaxed); }
  void SetSync(uint8_t vk, bool held) { sync_[vk] = held; }
  void ReleaseAllLive();

  // Pointer in client coordinates, possibly outside 0..639 x 0..479 (also in the
  // bars of a scaled full screen); `inside_window` false when the pointer is not
  // over the window at all.
  Point pointer;
  bool pointer_in_window = false;

 private:
  std::array<std::atomic<bool>, 256> live_{};
  std::array<bool, 256> sync_{};
};

inline void InputState::ReleaseAllLive() {
  for (auto& k : live_) k.store(false, std::memory_order_relaxed);
}

}  // namespace plat
