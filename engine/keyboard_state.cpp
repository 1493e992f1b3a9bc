/*
 * Tracks 256 key codes in four bit sets: held, up, and the press and release latches. A key event
 * moves its key between held and up and raises a latch, which stays set until a reader clears it.
 * Polling and the skip test compare the held set with the live devices.
 */
#include "engine/keyboard_state.h"

#include "engine/engine_context.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace engine {

void CKeyboardState::KeyDown(uint32_t vk) {
  Set(m_down, vk);
  Clear(m_up, vk);
  Set(m_wentDown, vk);
}

void CKeyboardState::KeyUp(uint32_t vk) {
  Set(m_up, vk);
  Clear(m_down, vk);
  Set(m_wentUp, vk);
}

void CKeyboardState::ResetClickLatches() {
  for (uint32_t vk : {uint32_t{plat::kVkLButton}, uint32_t{plat::kVkRButton}, uint32_t{plat::kVkReturn}}) {
    Clear(m_wentDown, vk);
    Clear(m_wentUp, vk);
  }
}

void CKeyboardState::ClearDownAndUp() {
  m_down.fill(0);
  m_up.fill(0);
}

void CKeyboardState::Poll() {
  for (uint8_t vk : {uint8_t{plat::kVkLButton}, uint8_t{plat::kVkRButton}}) {
    // Only the held and up sets are corrected here; m_wentUp stays as it was, so this raises no
    // release latch.
    if (!Test(m_down, vk) || LiveHeld(vk)) continue;
    Clear(m_down, vk);
    Set(m_up, vk);
  }
}

bool CKeyboardState::LiveHeld(uint8_t vk) { return live_ && live_->AsyncKeyHeld(vk); }

bool CKeyboardState::IsSkipRequested() {
  // A press already counted (by the input handlers or an earlier skip) does
  // not skip again until it has been released.
  if (Test(m_down, plat::kVkLButton)) {
    // The call that notices the release still answers false; a new press can skip from the next
    // call on.
    if (!LiveHeld(plat::kVkLButton)) Clear(m_down, plat::kVkLButton);
    return false;
  }
  if (Test(m_down, plat::kVkReturn)) {
    if (!LiveHeld(plat::kVkReturn)) Clear(m_down, plat::kVkReturn);
    return false;
  }
  if (LiveHeld(plat::kVkControl) || LiveHeld(plat::kVkShift)) return true;
  if (LiveHeld(plat::kVkLButton)) {
    // Recording the press sends later calls into the branch above, so one long press skips once.
    Set(m_down, plat::kVkLButton);
    return true;
  }
  if (LiveHeld(plat::kVkReturn)) {
    Set(m_down, plat::kVkReturn);
    return true;
  }
  return false;
}

void ClearKeyDownLatch(uint32_t vk) {
  if (EngineContext* c = EngineContext::Current(); c && c->keyboard) c->keyboard->ClearKeyDownLatch(vk);
}

void ClearKeyUpLatch(uint32_t vk) {
  if (EngineContext* c = EngineContext::Current(); c && c->keyboard) c->keyboard->ClearKeyUpLatch(vk);
}

}  // namespace engine
