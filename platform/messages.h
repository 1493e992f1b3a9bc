// The engine's message queue: input, commands and private messages, posted
// from any thread and dispatched on the main thread in order.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace plat {

enum class MsgKind : uint16_t {
  kNone,
  kKeyDown,        // code = key number; param = 1 for an auto-repeat
  kKeyUp,          // code = key number
  kSysKeyDown,     // a key pressed with Alt held (code = key number)
  kSysKeyUp,
  kMouseMove,      // x, y in client coordinates
  kButtonDown,     // code = kVkLButton / kVkRButton / kVkMButton; x, y
  kButtonUp,
  kWheel,          // param = delta in 120ths of a notch (positive = away from the player); x, y
  kAppActivate,    // the program became the active application
  kAppDeactivate,  // the program lost activation
  kWindowActivate, // the window itself was activated (param 1) or deactivated (param 0)
  kMinimized,      // the window was minimised
  kRestored,       // the window came back from a minimise
  kMoved,          // the window moved; x, y = new client origin on the desktop
  kClose,          // the window manager asks the window to close
  kCommand,        // a menu command or accelerator; code = command id
  kPrivate,        // a private message; code = message number, wparam/lparam
  kRaise,          // another copy of the program asked this one to come to the front
  kTextInput,      // text typed or committed by the input method while text input is on (text, UTF-8)
  kTextEditing,    // the input method's composition (text, UTF-8; empty: none); param = cursor in characters
  kQuit,           // ends the message loop
  // A scripted action on the top modal's control (headless runs): code =
  // control id (the tab's index for "tab"), param = a slider's position,
  // text = "click", "pos" or "tab".
  kControl,
};

struct Message {
  MsgKind kind = MsgKind::kNone;
  uint32_t code = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t param = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  std::string text;  // kTextInput, kTextEditing
};

class MessageQueue {
 public:
  // Any thread.
  void Post(const Message& m);
  // Main thread: takes the oldest message, false when the queue is empty.
  bool Take(Message& out);
  bool Empty() const;
  // Waits up to `ms` real milliseconds for a message to arrive.
  void WaitReal(uint32_t ms);
  void Clear();
  // Called by every Post once the message is queued (with the queue's lock
  // held, so it must not post): wakes a wait that does not watch this queue
  // (the desktop backend sleeps on the display connection). Null for none.
  void SetWakeHook(std::function<void()> hook);

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Message> q_;
  std::function<void()> wake_;
};

}  // namespace plat
