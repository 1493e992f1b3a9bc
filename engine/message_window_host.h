// What a message window asks of the objects around it while it types: the
// script context (its wait, skip modes, read marks, variables and save
// information) and the main window (its system screens, media wait, popup
// menu, mouse capture and the sound channels it reads). Each object puts its
// side into the engine context's window services while it exists; a window
// does what the engine does without it when a side is missing.
#pragma once
#include <cstdint>

namespace engine {

class IMessageScript {
 public:
  virtual ~IMessageScript() = default;
  // The instruction the window holds (a text, an item text, a choice) is
  // done: the script's wait ends.
  virtual void EndTextWait() = 0;
  virtual bool IsSkipping(bool strict) = 0;
  // Read-text skip covers the current message.
  virtual bool CanSkipMessage() = 0;
  virtual uint8_t GetReadSkipFlags() = 0;
  virtual void SetReadSkipFlags(uint8_t bits) = 0;
  virtual void SetSaveTitle(const char* text) = 0;
  virtual void SetSaveText(const char* text) = 0;
  virtual void SetCanAdvance(bool can) = 0;
  virtual int32_t GetVariable(int32_t i) = 0;
  // A choice's answer into a script variable.
  virtual void SetVariable(int32_t i, int32_t value) = 0;
  // A value operand (constant, variable or random number) decoded.
  virtual int32_t EvalValue(uint32_t operand) = 0;
  // The read marks of the messages (false outside the allocated flags).
  virtual bool IsMessageRead(int32_t n) = 0;
  virtual void MarkMessageRead(int32_t n) = 0;
};

class IMessageWindowHost {
 public:
  virtual ~IMessageWindowHost() = default;
  virtual bool IsSystemScreenOpen() = 0;
  // Ends the media wait a click may cut short.
  virtual void CancelMediaWait() = 0;
  virtual void SetPopupMenuOpen(bool open) = 0;
  virtual void SetMouseCapture(bool capture) = 0;
  // The click being handled was made from a key.
  virtual bool IsKeyClick() = 0;
  // 0 no message window open, 1 one open and shown, 2 open but all hidden.
  virtual int32_t GetMessageWindowsState() = 0;
  // The voice channel plays; a sound the script waits for plays (false
  // without a sound manager).
  virtual bool IsVoicePlaying() = 0;
  virtual bool IsWaitSoundPlaying() = 0;
  virtual bool HasSoundManager() = 0;
  // The main window holds the capture for the whole screen, so a release
  // off the 640 x 480 client area still reaches the windows (none by
  // default).
  virtual bool HoldsFullScreenCapture() { return false; }
};

}  // namespace engine
