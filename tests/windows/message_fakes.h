// Stand-ins of what a message window asks of the script and the main
// window, and the stream builders of the message-window tests.
#pragma once
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/message_window_host.h"
#include "windows/cursor_set.h"

namespace engine::testing {

class FakeScript final : public IMessageScript {
 public:
  void EndTextWait() override { ++ended; }
  bool IsSkipping(bool strict) override { return skipping; }
  bool CanSkipMessage() override { return read_bits == 3; }
  uint8_t GetReadSkipFlags() override { return read_bits; }
  void SetReadSkipFlags(uint8_t bits) override { read_bits = bits; }
  void SetSaveTitle(const char* text) override { title = text; }
  void SetSaveText(const char* text) override { save_text = text; }
  void SetCanAdvance(bool can) override { can_advance = can; }
  int32_t GetVariable(int32_t i) override { return i == 5 ? variable5 : 0; }
  void SetVariable(int32_t i, int32_t v) override { set.emplace_back(i, v); }
  int32_t EvalValue(uint32_t operand) override { return static_cast<int32_t>(operand); }
  bool IsMessageRead(int32_t n) override { return n == 77; }
  void MarkMessageRead(int32_t n) override { marked.push_back(n); }

  int ended = 0;
  bool skipping = false;
  uint8_t read_bits = 0;
  std::string title, save_text;
  bool can_advance = true;
  int32_t variable5 = 0;
  std::vector<int32_t> marked;
  std::vector<std::pair<int32_t, int32_t>> set;  // the variables set, in order
};

// Notes the override cursor asked for (the wait mark is cursor 0).
class RecordingCursors final : public CCursorSet {
 public:
  using CCursorSet::CCursorSet;
  void SetOverrideCursor(int32_t n) override {
    asked = n;
    CCursorSet::SetOverrideCursor(n);
  }
  void ClearOverrideCursor() override {
    asked = -1;
    CCursorSet::ClearOverrideCursor();
  }
  int32_t asked = -1;
};

// Text bytes of a run: 0xFF, the CP932 text, its terminator.
inline std::vector<uint8_t> TextRun(const std::string& cp932) {
  std::vector<uint8_t> v{0xFF};
  v.insert(v.end(), cp932.begin(), cp932.end());
  v.push_back(0);
  return v;
}

inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// What the main window answers the message windows; the capture and the
// media waits it is asked for are noted.
class FakeMessageHost final : public IMessageWindowHost {
 public:
  bool IsSystemScreenOpen() override { return false; }
  void CancelMediaWait() override { ++media_cancels; }
  void SetPopupMenuOpen(bool) override {}
  void SetMouseCapture(bool c) override { captured = c; }
  bool IsKeyClick() override { return key_click; }
  int32_t GetMessageWindowsState() override { return windows_state; }
  bool IsVoicePlaying() override { return false; }
  bool IsWaitSoundPlaying() override { return false; }
  bool HasSoundManager() override { return false; }
  bool HoldsFullScreenCapture() override { return full_screen_capture; }

  int media_cancels = 0;
  bool full_screen_capture = false;
  bool captured = false;
  bool key_click = false;
  int32_t windows_state = 1;
};

}  // namespace engine::testing
