// Headless backend: virtual time, an offscreen frame, input from a timed script
// and message boxes logged and answered from a list. Deterministic: the same
// inputs give the same frames.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "platform/platform.h"

namespace plat {

struct ScriptedEvent {
  enum class Type {
    kMove, kButtonDown, kButtonUp, kKeyDown, kKeyUp, kHold, kRelease, kWheel,
    kFocusLost, kFocusGained, kMinimize, kRestore, kClose, kLeave, kWindowMoved, kText, kCompose, kJoystick,
    kShot, kCursorShot, kCommand, kControl,
  };
  uint32_t at = 0;  // virtual ms
  Type type = Type::kMove;
  uint8_t vk = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t delta = 0;  // the wheel's delta; the joystick's state; the command's number; the control's id
  std::string text;  // kText, kCompose: UTF-8; kShot, kCursorShot: the file; kControl: the action
};

// Parses an input script: one event per line, "<ms> <event> <args>", '#' starts
// a comment. Events: move X Y · down|up left|right|middle X Y · click X Y ·
// rclick X Y (down, and up 1 ms later) · keydown|keyup|key KEY (key: down,
// and up 1 ms later) · hold|release KEY · wheel DELTA X Y ·
// focus lost|gained · minimize · restore · close · leave · moveto X Y (the
// player drags the window to X Y) · text TEXT (typed while an edit field
// takes text; the rest of the line, UTF-8) · compose [TEXT] (the input
// method's composition; none ends it) · joystick MASK (the controller's
// state from now on: bit 0 up, 1 down, 2 left, 3 right, bits 4..11 buttons
// 0..7) · shot FILE (the frame on the window at that moment, written as a
// 24-bit BMP; the rest of the line is the file's path) · cursorshot FILE
// (the cursor shown at that moment, its pixels as a 24-bit BMP; nothing is
// written while a desktop shape or no cursor is shown) · command N (the
// menu or accelerator command N, as the window's menu would send it) ·
// control click ID · control pos ID N · control tab N (on the dialog or
// sheet on top: the control ID clicked, the slider ID dragged to N, or the
// sheet's tab N chosen; nothing without a dialog).
bool ParseInputScript(std::string_view text, std::vector<ScriptedEvent>& out, std::string* error);

struct BoxRecord;

struct HeadlessOptions {
  uint32_t start_ms = 0;
  DisplayInfo display = DefaultDisplay();
  std::vector<ScriptedEvent> events;
  std::vector<int32_t> answers;          // answers to the message boxes, in order
  int32_t default_answer = kAnswerNone;  // after the list: this, fitted to the buttons
  bool log_boxes = true;                 // "[caption] text" in UTF-8 on standard error
  bool midi_available = true;            // OpenMidiOut succeeds
  bool midi_synth = false;               // MIDI also plays on the synthesizer, into the mixer
  bool audio_available = true;           // OpenAudio gives a device
  bool system_boxes = true;              // the system's own message boxes can be shown
  bool windows_seen = true;              // a window made is seen (else boxes go to standard error)
  bool audio_capture = false;            // the device keeps what it mixes
  bool joystick = false;                 // a controller is there (also when the script moves one)
  bool trace_desktop = true;             // the desktop stand-ins and window placements are traced
  std::function<void(const BoxRecord&)> on_box;  // called while each box is up (tests)
  // The local time at virtual time 0: Saturday, 1 January 2000, midnight.
  SystemTime local_time_start{2000, 1, 6, 1, 0, 0, 0, 0};

  static DisplayInfo DefaultDisplay();
};

struct BoxRecord {
  std::string text_cp932;
  std::string caption_cp932;
  uint32_t flags = 0;
  int32_t answer = 0;
};

// A cursor as the headless window keeps it: a desktop shape or the pixels
// and hot spot it was made from.
struct CursorImage {
  bool system = false;
  SystemCursor shape = SystemCursor::kNone;
  int32_t width = 0;
  int32_t height = 0;
  Point hot;
  std::vector<uint32_t> argb;
};

class HeadlessWindow final : public Window {
 public:
  bool Create(std::string_view title_cp932, bool full_screen, Point position) override;
  void Destroy() override;
  bool Exists() const override { return exists_; }
  // Showing a window of the active program activates it, as a desktop does.
  void Show() override;
  void Hide() override;
  // Minimising and restoring report a size event, as a desktop does.
  void Minimize() override;
  void Restore() override;
  void Raise() override;
  void SetFullScreen(bool full) override;
  void SetTopmost(bool t) override;
  void Move(Point p) override;
  void SetTitle(std::string_view t) override { title_ = std::string(t); }
  void SetIcon(const uint32_t* argb, int32_t w, int32_t h) override {
    icon_.assign(argb, argb + static_cast<size_t>(w) * static_cast<size_t>(h));
  }
  bool IsVisible() const override { return visible_; }
  bool IsMinimized() const override { return minimized_; }
  bool IsFullScreen() const override { return full_screen_; }
  bool IsTopmost() const override { return topmost_; }
  bool HasFocus() const override { return focused_; }
  void Present(const uint32_t* pixels, int32_t pitch, const Rect& area) override;
  void SetSystemCursor(SystemCursor c) override { cursor_ = 0; system_cursor_ = c; }
  uint32_t CreateCursor(const uint32_t* argb, int32_t w, int32_t h, Point hot) override;
  uint32_t CreateAnimatedCursor(const std::vector<CursorPicture>& frames,
                                const std::vector<CursorStep>& steps) override;
  uint32_t CreateSystemCursor(SystemCursor c) override;
  void SetCursor(uint32_t handle) override;
  void DestroyCursor(uint32_t handle) override {
    cursors_.erase(handle);
    animations_.erase(handle);
  }
  void ClipCursor(const Rect& area) override { clip_ = area; }
  void WarpCursor(Point client) override {
    warp_ = client;
    ++warp_count_;
  }

  // The cursor on screen when it came from CreateCursor/CreateSystemCursor
  // (an animated one: its frame at this moment of `clock_`), else null.
  const CursorImage* ShownCursor() const;
  size_t LiveCursorCount() const { return cursors_.size(); }

  // State a test or the event script can look at or set.
  std::string title_;
  std::vector<uint32_t> icon_;
  Point position_;
  bool focused_ = true;
  bool minimized_ = false;
  int raise_count_ = 0;
  int present_count_ = 0;
  uint32_t cursor_ = 0;
  int cursor_changes_ = 0;  // SetCursor calls that reached the window
  SystemCursor system_cursor_ = SystemCursor::kArrow;
  Rect clip_;
  Point warp_;          // where the last WarpCursor put the pointer
  int warp_count_ = 0;
  bool topmost_ = false;
  // The time animated cursors run on (the platform's clock); none: they stay
  // on their first step.
  Clock* clock_ = nullptr;

 private:
  friend class HeadlessPlatform;
  void Note(const std::string& line) {
    if (shell_) shell_->Note(line);
  }
  MessageQueue* queue_ = nullptr;
  DesktopShell* shell_ = nullptr;
  bool exists_ = false;
  bool visible_ = false;
  bool full_screen_ = false;
  uint32_t next_cursor_ = 1;
  std::map<uint32_t, CursorImage> cursors_;
  struct Animation {
    std::vector<CursorImage> frames;
    CursorTimeline timeline;
  };
  std::map<uint32_t, Animation> animations_;
  uint32_t shown_at_ = 0;  // clock time of the last SetCursor
};

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options = {});

  bool IsHeadless() const override { return true; }
  Clock& clock() override { return clock_; }
  Window& window() override { return window_; }
  DisplayInfo Display() override { return options_.display; }
  std::unique_ptr<MidiOut> OpenMidiOut() override;
  AudioDevice* OpenAudio() override;
  void PumpEvents() override;
  void WaitForEvents(uint32_t ms) override;
  // Boxes drawn by the engine are answered like the platform's own: from the
  // answer list, logged and recorded.
  bool ScriptedBoxAnswer(std::string_view text_cp932, std::string_view caption_cp932, uint32_t flags,
                         int32_t& answer) override;
  bool WindowsSeen() const override { return options_.windows_seen; }
  void StartTextInput(const Rect& area) override;
  // The scripted input is used up (nothing queued, no event to come).
  bool InputExhausted() const override { return !EventsPending() && queue_.Empty(); }
  // Where the last text input was started (client coordinates) and how often.
  Rect text_input_area() const { return text_input_area_; }
  int text_input_starts() const { return text_input_starts_; }
  bool WaitForChild(pid_t pid, uint32_t ms, int* code) override;
  SystemTime LocalTime() override { return AddMilliseconds(options_.local_time_start, clock_.Now()); }
  bool JoystickAvailable() override;
  bool ReadJoystick(JoystickReading& out) override;
  // Recorded, never applied: a test process keeps its own priority.
  bool SetCurrentThreadPriority(int32_t level) override;

  VirtualClock& vclock() { return clock_; }
  HeadlessWindow& hwindow() { return window_; }
  // The memory sound output (exists whether or not it may be opened).
  HeadlessAudio& haudio() { return *audio_out_; }
  // Every MIDI message sent during the run, at its virtual time.
  MidiLog& midi_log() { return *midi_log_; }
  HeadlessOptions& options() { return options_; }
  const std::vector<BoxRecord>& boxes() const { return boxes_; }
  const std::vector<int32_t>& priorities() const { return priorities_; }
  // Applies one event now, as if the devices had reported it.
  void Apply(const ScriptedEvent& e);
  // Adds events to the script (kept in time order).
  void AddEvents(const std::vector<ScriptedEvent>& events);
  bool EventsPending() const { return next_event_ < options_.events.size(); }

 protected:
  // Answered from the answer list, logged and recorded; not shown when the
  // options say the system's boxes cannot be.
  bool ShowSystemMessageBox(std::string_view text_cp932, std::string_view caption_cp932, uint32_t flags,
                            int32_t& answer) override;

 private:
  HeadlessOptions options_;
  VirtualClock clock_;
  std::unique_ptr<HeadlessAudio> audio_out_;
  std::shared_ptr<MidiLog> midi_log_ = std::make_shared<MidiLog>();
  HeadlessWindow window_;
  size_t next_event_ = 0;
  size_t next_answer_ = 0;
  Rect text_input_area_;
  int text_input_starts_ = 0;
  int32_t AnswerAndRecord(std::string_view text_cp932, std::string_view caption_cp932, uint32_t flags);
  uint16_t joystick_state_ = 0;
  std::vector<BoxRecord> boxes_;
  std::vector<int32_t> priorities_;
};

}  // namespace plat
