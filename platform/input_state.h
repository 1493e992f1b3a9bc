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
  // Held now, or pressed and the message of that press not handled yet.
  bool LiveHeld(uint8_t vk) const {
    return live_[vk].load(std::memory_order_relaxed) || unhandled_press_[vk].load(std::memory_order_relaxed) ||
           handling_press_.load(std::memory_order_relaxed) == vk;
  }
  bool SyncHeld(uint8_t vk) const { return sync_[vk]; }
  void SetLive(uint8_t vk, bool held) { live_[vk].store(held, std::memory_order_relaxed); }
  void SetSync(uint8_t vk, bool held) { sync_[vk] = held; }
  void ReleaseAllLive();
  // A device press that posted its message: the key counts as held until
  // that message has been handled, even when it is let go before (a quick
  // tap whose release came in the same pump of the events).
  void NotePress(uint8_t vk) { unhandled_press_[vk].store(true, std::memory_order_relaxed); }
  // Let go with no message of its own: not held from now on.
  void LetGo(uint8_t vk) {
    SetLive(vk, false);
    unhandled_press_[vk].store(false, std::memory_order_relaxed);
    int32_t handled = vk;
    handling_press_.compare_exchange_strong(handled, -1, std::memory_order_relaxed);
  }
  // The main thread took a message: the press handled before is over; a
  // press message of `vk` (when `press`) is the one now handled.
  void TakingMessage(bool press, uint8_t vk) {
    int32_t now = -1;
    if (press && unhandled_press_[vk].exchange(false, std::memory_order_relaxed)) now = vk;
    handling_press_.store(now, std::memory_order_relaxed);
  }

  // Pointer in client coordinates, possibly outside 0..639 x 0..479 (also in the
  // bars of a scaled full screen); `inside_window` false when the pointer is not
  // over the window at all.
  Point pointer;
  bool pointer_in_window = false;
  // Over the window and inside its 640x480 client area.
  bool PointerInClient() const { return pointer_in_window && kScreenRect.Contains(pointer); }

 private:
  std::array<std::atomic<bool>, 256> live_{};
  std::array<bool, 256> sync_{};
  std::array<std::atomic<bool>, 256> unhandled_press_{};
  std::atomic<int32_t> handling_press_{-1};
};

inline void InputState::ReleaseAllLive() {
  for (auto& k : live_) k.store(false, std::memory_order_relaxed);
  for (auto& k : unhandled_press_) k.store(false, std::memory_order_relaxed);
  handling_press_.store(-1, std::memory_order_relaxed);
}

}  // namespace plat
