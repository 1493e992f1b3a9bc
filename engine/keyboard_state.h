// Which keys and buttons are held, and which were pressed or released since
// someone last looked: fed by the main window's input handlers, read by the
// waits, the panels and the skip test of the timed effects.
#pragma once
#include <array>
#include <cstdint>

namespace plat {
class Platform;
}

namespace engine {

class CKeyboardState {
 public:
  // `live` answers "is the key held right now" (the skip test needs the
  // devices' state, not the queued one).
  explicit CKeyboardState(plat::Platform* live) : live_(live) {}
  virtual ~CKeyboardState() = default;

  void KeyDown(uint32_t vk);
  void KeyUp(uint32_t vk);
  void ClearKeyDownLatch(uint32_t vk) { Clear(m_wentDown, vk); }
  void ClearKeyUpLatch(uint32_t vk) { Clear(m_wentUp, vk); }
  // Clears the press and release latches of the left and right buttons and Enter.
  void ResetClickLatches();
  // The pointer left the client area: nothing counts as held or released.
  void ClearDownAndUp();
  // Ctrl or Shift held skips every time; a click or Enter skips once per press.
  bool IsSkipRequested();
  // A left or right button recorded as down whose live button is up now (let
  // go where no release reached the window) moves to the up set. The
  // primary button is always the left one.
  void Poll();

  bool IsDown(uint32_t vk) const { return Test(m_down, vk); }
  bool IsUp(uint32_t vk) const { return Test(m_up, vk); }
  bool WentDown(uint32_t vk) const { return Test(m_wentDown, vk); }
  bool WentUp(uint32_t vk) const { return Test(m_wentUp, vk); }
  void SetDown(uint32_t vk, bool on) { on ? Set(m_down, vk) : Clear(m_down, vk); }

  using Bits = std::array<uint32_t, 8>;
  Bits m_down{};
  Bits m_up{};
  Bits m_wentDown{};
  Bits m_wentUp{};

 private:
  static void Set(Bits& b, uint32_t vk) { vk &= 0xFF; b[vk / 32] |= 1u << (vk % 32); }
  static void Clear(Bits& b, uint32_t vk) { vk &= 0xFF; b[vk / 32] &= ~(1u << (vk % 32)); }
  static bool Test(const Bits& b, uint32_t vk) { vk &= 0xFF; return (b[vk / 32] >> (vk % 32)) & 1u; }
  bool LiveHeld(uint8_t vk);

  plat::Platform* live_;
};

// Free forms on the one instance of the engine context; nothing without it.
void ClearKeyDownLatch(uint32_t vk);
void ClearKeyUpLatch(uint32_t vk);

}  // namespace engine
