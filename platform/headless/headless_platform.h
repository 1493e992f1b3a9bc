// Headless backend: virtual time, an offscreen frame, input from a timed script
// and message boxes logged and answered from a list. Deterministic: the same
// inputs give the same frames.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace plat {

struct ScriptedEvent {
  enum class Type {
    kMove, kButtonDown, kButtonUp, kKeyDown, kKeyUp, kHold, kRelease, kWheel,
    kFocusLost, kFocusGained, kMinimize, kRestore, kClose, kLeave,
  };
  uint32_t at = 0;  // virtual ms
  Type type = Type::kMove;
  uint8_t vk = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t delta = 0;
};

// Parses an input script: one event per line, "<ms> <event> <args>", '#' starts
// a comment. Events: move X Y · down|up left|right|middle X Y · click X Y ·
// rclick X Y · keydown|keyup|key KEY · hold|release KEY · wheel DELTA X Y ·
// focus lost|gained · minimize · restore · close · leave.
bool ParseInputScript(std::string_view text, std::vector<ScriptedEvent>& out, std::string* error);

struct HeadlessOptions {
  uint32_t start_ms = 0;
  DisplayInfo display = DefaultDisplay();
  std::vector<ScriptedEvent> events;
  std::vector<int32_t> answers;          // answers to the message boxes, in order
  int32_t default_answer = kAnswerNone;  // after the list: this, fitted to the buttons
  bool log_boxes = true;                 // "[caption] text" in UTF-8 on standard error
  bool midi_available = true;            // OpenMidiOut succeeds

  static DisplayInfo DefaultDisplay();
};

struct BoxRecord {
  std::string text_cp932;
  std::string caption_cp932;
  uint32_t flags = 0;
  int32_t answer = 0;
};

class HeadlessWindow final : public Window {
 public:
  bool Create(std::string_view title_cp932, bool full_screen, Point position) override;
  void Destroy() override { exists_ = visible_ = false; }
  bool Exists() const override { return exists_; }
  void Show() override { visible_ = exists_; }
  void Minimize() override { minimized_ = true; }
  void Restore() override { minimized_ = false; }
  void Raise() override { ++raise_count_; }
  void SetFullScreen(bool full) override { full_screen_ = full; }
  void SetTopmost(bool t) override { topmost_ = t; }
  void Move(Point p) override { position_ = p; }
  void SetTitle(std::string_view t) override { title_ = std::string(t); }
  void SetIcon(const uint32_t* argb, int32_t w, int32_t h) override {
    icon_.assign(argb, argb + static_cast<size_t>(w) * static_cast<size_t>(h));
  }
  bool IsVisible() const override { return visible_; }
  bool IsMinimized() const override { return minimized_; }
  bool IsFullScreen() const override { return full_screen_; }
  bool HasFocus() const override { return focused_; }
  void Present(const uint32_t* pixels, int32_t pitch, const Rect& area) override;
  void SetSystemCursor(SystemCursor c) override { cursor_ = 0; system_cursor_ = c; }
  uint32_t CreateCursor(const uint32_t* argb, int32_t w, int32_t h, Point hot) override;
  void SetCursor(uint32_t handle) override { cursor_ = handle; }
  void DestroyCursor(uint32_t handle) override {}
  void ClipCursor(const Rect& area) override { clip_ = area; }

  // State a test or the event script can look at or set.
  std::string title_;
  std::vector<uint32_t> icon_;
  Point position_;
  bool focused_ = true;
  bool minimized_ = false;
  int raise_count_ = 0;
  int present_count_ = 0;
  uint32_t cursor_ = 0;
  SystemCursor system_cursor_ = SystemCursor::kArrow;
  Rect clip_;
  bool topmost_ = false;

 private:
  bool exists_ = false;
  bool visible_ = false;
  bool full_screen_ = false;
  uint32_t next_cursor_ = 1;
};

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options = {});

  bool IsHeadless() const override { return true; }
  Clock& clock() override { return clock_; }
  Window& window() override { return window_; }
  DisplayInfo Display() override { return options_.display; }
  std::unique_ptr<MidiOut> OpenMidiOut() override;
  void PumpEvents() override;
  void WaitForEvents(uint32_t ms) override;
  int32_t ShowMessageBox(std::string_view text_cp932, std::string_view caption_cp932,
                         uint32_t flags) override;

  VirtualClock& vclock() { return clock_; }
  HeadlessWindow& hwindow() { return window_; }
  HeadlessOptions& options() { return options_; }
  const std::vector<BoxRecord>& boxes() const { return boxes_; }
  // Applies one event now, as if the devices had reported it.
  void Apply(const ScriptedEvent& e);
  // Adds events to the script (kept in time order).
  void AddEvents(const std::vector<ScriptedEvent>& events);
  bool EventsPending() const { return next_event_ < options_.events.size(); }

 private:
  HeadlessOptions options_;
  VirtualClock clock_;
  HeadlessWindow window_;
  size_t next_event_ = 0;
  size_t next_answer_ = 0;
  std::vector<BoxRecord> boxes_;
};

}  // namespace plat
