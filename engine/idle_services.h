// The parts of the engine objects that the idle loop drives. The main window
// holds the real objects; each implements its slice here, and tests drive the
// loop with fakes.
#pragma once
#include <cstdint>

namespace engine {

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
};

class ISoundIdle {
 public:
  virtual ~ISoundIdle() = default;
  virtual void UpdateFades(uint32_t now) = 0;
  virtual bool IsChannelPlaying(int32_t channel) = 0;
  virtual void StopChannel(int32_t channel, bool release) = 0;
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
};

class IScreenIdle {
 public:
  virtual ~IScreenIdle() = default;
  virtual bool IsAnyScreenOpen() = 0;
  virtual void RestoreTopScreenCursor() = 0;
  virtual void Step(uint32_t game_clock) = 0;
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
