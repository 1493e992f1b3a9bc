// The second branch's time base: a millisecond clock that stands still while
// the program is inactive, so waits and deadlines count only the time the
// player sees the game. The idle step updates it once per call and the
// script's resumption reads its time.
//
// The original asked the system for a 1 ms timer resolution while running;
// our clock has it anyway, so the request is only remembered.
#pragma once
#include <cstdint>

namespace plat {
class Clock;
}

namespace branch2 {

class CFrameTimer {
 public:
  explicit CFrameTimer(plat::Clock& clock) : m_clock(clock) {}
  virtual ~CFrameTimer();
  CFrameTimer(const CFrameTimer&) = delete;
  CFrameTimer& operator=(const CFrameTimer&) = delete;

  // Every time 0, not paused, the resolution requested.
  void Start();
  // Unless paused: now becomes the clock's time less the paused total, and
  // the delta the time since the previous update (none after the first).
  void Update();
  // Pauses (true) or resumes: nothing when it is already so. Pausing keeps
  // the time it stopped at; resuming adds the pause to the paused total and
  // takes the time up again from there.
  void SetPaused(bool on);
  // The resolution request ends.
  void Stop();

  uint32_t Now() const { return m_now; }
  uint32_t Delta() const { return m_delta; }
  uint32_t PausedTotal() const { return m_pausedTotal; }
  bool IsPaused() const { return m_paused != 0; }
  bool ResolutionRequested() const { return m_resolution; }

 private:
  plat::Clock& m_clock;
  uint32_t m_now = 0;
  uint32_t m_previous = 0;
  uint32_t m_delta = 0;
  uint32_t m_pauseStart = 0;
  uint32_t m_pausedTotal = 0;
  uint8_t m_paused = 0;
  bool m_resolution = false;
};

}  // namespace branch2
