// The parts of the engine objects that the idle loop drives. The main window
// holds the real objects; each implements its slice here, and tests drive the
// loop with fakes.
#pragma once
#include <cstdint>

namespace engine {

// How soon a part's idle work has something to do again when neither input
// nor a message comes meanwhile, in ms from the moment asked: the loop sleeps
// until the soonest part is due. kIdleEveryCall: the next idle call already
// (something moves, or the part polls what no message reports);
// kIdleNothingDue: only input or a message can give it work.
constexpr uint32_t kIdleEveryCall = 0;
constexpr uint32_t kIdleNothingDue = 0xFFFFFFFFu;

// The ms from `now` until `at` (wrap-safe); kIdleEveryCall once it has come.
inline uint32_t IdleDueAt(uint32_t now, uint32_t at) {
  const int32_t left = static_cast<int32_t>(at - now);
  return left > 0 ? static_cast<uint32_t>(left) : kIdleEveryCall;
}

class IScriptIdle {
 public:
  virtual ~IScriptIdle() = default;
  // Nonzero when the script may execute its next instruction.
  virtual uint32_t ResumeWait(uint32_t now) = 0;
  // Executes one instruction; 0 when the script has ended or was stopped.
  virtual uint32_t Step() = 0;
  // Finishes the instruction the script waits for.
  virtual void EndWait() = 0;
  virtual void ClearCtrlHeldSkip() = 0;
  virtual void SetShiftHeldSkip(uint8_t on) = 0;
  // The effect channel a command waits for, -1 none.
  virtual int32_t GetWaitedSeChannel() = 0;
  virtual void ClearWaitedSeChannel() = 0;
  // 1 MIDI, 2 streamed music.
  virtual uint8_t GetMusicKind() = 0;
  // The script's record of each sound channel (0..40) and of the voice.
  virtual uint8_t GetChannelState(int32_t channel) = 0;
  virtual void SetChannelState(int32_t channel, uint8_t state) = 0;
  virtual uint8_t GetVoiceState() = 0;
  virtual void SetVoiceState(uint8_t state) = 0;
  // When ResumeWait may answer otherwise without input (see kIdleEveryCall).
  // The wait of an instruction that another part ends is that part's to time.
  virtual uint32_t IdleDue(uint32_t now) { return kIdleEveryCall; }
};

class ISoundIdle {
 public:
  virtual ~ISoundIdle() = default;
  virtual void UpdateFades(uint32_t now) = 0;
  virtual bool IsChannelPlaying(int32_t channel) = 0;
  virtual void StopChannel(int32_t channel, bool release) = 0;
  // When UpdateFades has a step to make or a playing channel may stop by
  // itself, so that its end is seen at once (see kIdleEveryCall).
  virtual uint32_t IdleDue() { return kIdleEveryCall; }
};

class ILayerIdle {
 public:
  virtual ~ILayerIdle() = default;
  virtual void UpdateScrollAndShake(uint32_t now) = 0;
  // A full-screen frame animation is loaded and playing.
  virtual bool IsGsfPlaying() = 0;
  // One animation step; true when a step was made.
  virtual bool RunGsf(uint32_t now) = 0;
  virtual void UpdateMessageWindows() = 0;
  virtual bool IsMessageWindowWaitingForClick() = 0;
  // When the animation, the scroll or shake, or the message windows next
  // have a step to make; `game_clock` is the game clock of this moment.
  virtual uint32_t IdleDue(uint32_t game_clock) { return kIdleEveryCall; }
};

class IScreenIdle {
 public:
  virtual ~IScreenIdle() = default;
  virtual bool IsAnyScreenOpen() = 0;
  virtual void RestoreTopScreenCursor() = 0;
  virtual void Step(uint32_t game_clock) = 0;
  // When Step next has something to do (see kIdleEveryCall).
  virtual uint32_t IdleDue() { return kIdleEveryCall; }
};

class IMidiIdle {
 public:
  virtual ~IMidiIdle() = default;
  virtual bool IsPlaying() = 0;
  virtual void Stop() = 0;
};

class ICursorIdle {
 public:
  virtual ~ICursorIdle() = default;
  // The script's default cursor; clears an override.
  virtual void SetDefaultCursor(int32_t n) = 0;
  // Shows cursor n at once without changing the default or the override.
  virtual void ShowCursorNow(int32_t n) = 0;
  virtual void SetOverrideCursor(int32_t n) = 0;
  virtual void ClearOverrideCursor() = 0;
};

}  // namespace engine
