/*
 * Takes the summed length of the pauses off the clock reading, so time goes on after a pause
 * without a jump.
 */
#include "branch2/script/frame_timer.h"

#include "platform/clock.h"

namespace branch2 {

CFrameTimer::~CFrameTimer() { m_resolution = false; }

void CFrameTimer::Start() {
  m_resolution = true;
  m_now = m_previous = m_delta = m_pauseStart = m_pausedTotal = 0;
  m_paused = 0;
}

void CFrameTimer::Update() {
  if (m_paused) return;
  m_previous = m_now;
  m_now = m_clock.Now() - m_pausedTotal;
  // Zero stands for no update yet: the first one leaves the delta at 0.
  if (m_previous != 0) m_delta = m_now - m_previous;
}

void CFrameTimer::SetPaused(bool on) {
  if ((m_paused != 0) == on) return;
  m_paused = on ? 1 : 0;
  const uint32_t system = m_clock.Now();
  if (on) {
    m_pauseStart = system;
    m_now = system - m_pausedTotal;
    m_delta = 0;
    m_resolution = false;
  } else {
    // Paused at 1000, resumed at 1500: the total becomes 500 and now is 1000 again.
    m_pausedTotal += system - m_pauseStart;
    m_now = system - m_pausedTotal;
    if (m_previous != 0) m_delta = m_now - m_previous;
    m_resolution = true;
  }
}

void CFrameTimer::Stop() { m_resolution = false; }

}  // namespace branch2
