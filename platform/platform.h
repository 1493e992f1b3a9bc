// The platform the engine runs on: clock, message queue, window, input state,
// display information, message boxes and the sound devices. Two backends: the SDL desktop and a
// headless one with virtual time and scripted input.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio_codec.h"
#include "platform/audio_device.h"
#include "platform/audio_devices.h"
#include "platform/clock.h"
#include "platform/desktop_shell.h"
#include "platform/display.h"
#include "platform/input_state.h"
#include "platform/local_time.h"
#include "platform/joystick.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/wallpaper.h"
#include "platform/window.h"

namespace plat {

class Platform {
 public:
  Platform();
  virtual ~Platform() = default;

  virtual bool IsHeadless() const = 0;
  virtual Clock& clock() = 0;
  virtual Window& window() = 0;
  virtual DisplayInfo Display() = 0;

  // Opens the MIDI output; null when there is none. The synthesizer behind
  // it is made once per process.
  virtual std::unique_ptr<MidiOut> OpenMidiOut() = 0;
  SoftMixer& mixer() { return mixer_; }
  // The CD line's gain (65536 = unity) as the CD drive applies it, any thread.
  int32_t CdLineGainQ16() const { return cd_line_gain_.load(std::memory_order_acquire); }
  // The sound output; null when the program has no sound device. Every call
  // gives the same device.
  virtual AudioDevice* OpenAudio() = 0;
  // The device when it has been opened, else null.
  AudioDevice* audio() { return audio_; }
  // The compressed-wave codecs installed.
  CodecRegistry& codecs() { return codecs_; }

  MessageQueue& queue() { return queue_; }
  InputState& input() { return input_; }
  DesktopShell& desktop() { return desktop_; }
  Processes& processes() { return processes_; }
  Wallpaper& wallpaper() { return wallpaper_; }

  // The calling thread's priority: 0 lowest, 1 below normal, 2 normal,
  // 3 above normal, 4 highest (other levels: normal). False when the system
  // refuses it (raising needs a privilege a normal user lacks).
  virtual bool SetCurrentThreadPriority(int32_t level);

  // Moves what the devices reported into the queue and the live state.
  virtual void PumpEvents() = 0;
  // Gives up the processor for at most `ms`, returning early when a message
  // arrives. The headless backend moves its virtual time instead.
  virtual void WaitForEvents(uint32_t ms) = 0;

  // Waits at most `ms` for a child the engine started (Processes::Start) to
  // end; true once it has, with its exit status in `*code`. The headless
  // backend waits as long in real time and moves its virtual time on by `ms`
  // each time the child is still running.
  virtual bool WaitForChild(pid_t pid, uint32_t ms, int* code) { return processes_.WaitForExit(pid, ms, code); }

  // The local calendar time now (the headless backend: a fixed start moved
  // on with its virtual time).
  virtual SystemTime LocalTime() { return LocalTimeNow(); }

  // Takes the next message and updates the key state "as of the last message".
  bool TakeMessage(Message& out);

  // Is the key or button held right now?
  bool AsyncKeyHeld(uint8_t vk);
  // Was it held as of the last message taken?
  bool KeyHeld(uint8_t vk) const { return input_.SyncHeld(vk); }
  // The first game controller: present, and what it reports now (false
  // when it cannot be read). None by default.
  virtual bool JoystickAvailable() { return false; }
  virtual bool ReadJoystick(JoystickReading& out) { return false; }

  // Pointer in client coordinates as of now.
  Point PointerPos();
  bool PointerInClient();

  // A modal message box; texts are CP932. Returns a BoxAnswer. The box
  // always reaches the player: the system's own where it can be shown; else
  // the engine draws it in the game window (shown for it, or made for it and
  // taken away again when there is none yet); where no window is seen at
  // all, its caption and text go to standard error and the default button
  // (Enter's, the first) is taken. A box nobody saw is never answered No.
  int32_t ShowMessageBox(std::string_view text_cp932, std::string_view caption_cp932, uint32_t flags);
  // Whether a window made here is seen by anyone (not on a video driver
  // without a screen): boxes drawn in it would wait for nobody.
  virtual bool WindowsSeen() const { return true; }
  // The answer a scripted run gives to a message box drawn by the engine
  // itself (logged and recorded as the platform's own boxes are); false where
  // the player answers.
  virtual bool ScriptedBoxAnswer(std::string_view text_cp932, std::string_view caption_cp932, uint32_t flags,
                                 int32_t& answer) {
    return false;
  }

  // Text input with the input method, for an edit field of the engine's
  // dialogs: while on, typed text and the composition arrive as kTextInput and
  // kTextEditing messages; `area` (client coordinates) is where the field is,
  // so the input method places its candidates beside it.
  virtual void StartTextInput(const Rect& area) { text_input_ = true; }
  virtual void StopTextInput() { text_input_ = false; }
  bool TextInputActive() const { return text_input_; }

  // True when nothing more will come from the player: a scripted run whose
  // input is used up. A modal dialog then has to end without an answer.
  virtual bool InputExhausted() const { return false; }

 protected:
  // Hands a mixer line's value to what applies it.
  void ApplyMixerLine(int line);
  // The system's own message box: true with the player's answer once it was
  // shown, false when it could not be shown.
  virtual bool ShowSystemMessageBox(std::string_view text_cp932, std::string_view caption_cp932, uint32_t flags,
                                    int32_t& answer) = 0;

  MessageQueue queue_;
  InputState input_;
  SoftMixer mixer_;
  std::atomic<int32_t> cd_line_gain_{65536};
  CodecRegistry codecs_;
  AudioDevice* audio_ = nullptr;  // set by the backend when it opens one
  DesktopShell desktop_;
  bool text_input_ = false;
  Processes processes_;
  Wallpaper wallpaper_{processes_};
};

}  // namespace plat
