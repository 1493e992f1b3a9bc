// The eight message windows, addressed by number (0..7; any other number
// names no window and is ignored). The layer manager holds the set and
// passes the window operations of the script, the main window and the
// screens on to it; window 0's text log is the one the backlog reads.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/message_window_set.h"
#include "windows/message_window.h"

namespace engine {

// Sole owner of the windows. Constructing the set creates none of them; CreateWindows does.
// Because the by-number operations check for a null window, calls that come too early or with a
// wrong number are harmless no-ops rather than errors, and nothing reports them.
class CMessageWindowSet final : public IMessageWindowSet {
 public:
  // Sizes m_windows and bounds the check in GetWindow, so the two can't drift apart. m_keyWindow
  // stores a window number in eight bits, which limits how far this may grow.
  static constexpr int32_t kWindows = 8;

  CMessageWindowSet() = default;
  ~CMessageWindowSet() override = default;

  // One null test by the caller covers two cases: a number out of range (-1 or 8) and a slot not
  // yet filled. The returned window can be modified although the method is const, and it remains
  // owned by the set.
  CMessageWindow* GetWindow(int32_t i) const {
    return i >= 0 && i < kWindows ? m_windows[static_cast<size_t>(i)].get() : nullptr;
  }
  // Can be null like any other window, so users of the log and of the status test it too.
  CMessageWindow* GetWindow0() const { return GetWindow(0); }

  // IMessageWindowSet.
  bool CreateWindows() override;
  void DrawAll(CSurface& target, plat::Point dest, const plat::Rect& src) override;
  void HideAll(bool hide) override;
  // Answers 0, 1 or 2 for the whole set.
  int32_t WindowsState() override;
  void UpdateAll() override;
  uint32_t IdleDue(uint32_t game_clock) override;
  bool IsAnyInClickWait() override;
  // Lends the surface; it is destroyed with its window at the latest.
  CSurface* GetFrameImage(int32_t i) override;
  bool DrawLogMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds, int32_t size,
                      uint32_t color, uint32_t shadow_color, int32_t bold, int32_t spacing) override;

  // The forwarded operations.
  uint32_t GetMessageWindowStatus() override;
  void SetMessageWindowStatus(uint32_t value) override;
  void SetMessageWindowStyleFlag(int32_t i, int32_t which, bool value, bool recreate) override;
  void SetMessageWindowTextColor(int32_t i, int32_t slot, uint32_t colour) override;
  void HideMessageWindow(int32_t i, bool hide) override;
  // Passes on the window's own state, without the merging that WindowsState does.
  int32_t GetMessageWindowState(int32_t i) override;
  void MoveMessageWindow(int32_t i, int32_t x, int32_t y) override;
  bool LoadMessageWindowImages(int32_t i, const char* frame, const char* buttons, const char* hit_mask,
                               const char* indicator) override;
  // length counts bytes, not characters.
  void SetMessageWindowString(int32_t i, int32_t slot, const char* text, int32_t length) override;
  void SetMessageWindowTextSpeed(int32_t i, int32_t delay) override;
  void SetMessageWindowFontSize(int32_t i, int32_t size) override;
  void SetMessageWindowFontStyle(int32_t i, uint32_t bits) override;
  void OpenMessageWindow(int32_t i) override;
  void OpenMessageWindowWithSlide(int32_t i, int32_t duration) override;
  void CloseMessageWindow(int32_t i) override;
  void CloseMessageWindowWithSlide(int32_t i, int32_t duration) override;
  void ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) override;
  void SetMessageTextArea(int32_t i, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void SetMessageWindowFacePosition(int32_t i, int32_t x, int32_t y) override;
  void CloseAllMessageWindows() override;
  void EndAllChoices() override;
  void SetChoiceColors(int32_t i, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                       uint32_t c6) override;
  void SetChoiceItem(int32_t i, int32_t item, const char* text, int32_t x, int32_t y, int32_t w, int32_t h) override;
  void ClearChoiceItems(int32_t i) override;
  void ShuffleChoiceItems(int32_t i) override;
  void AddChoiceLabel(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour1,
                      uint32_t colour2) override;
  // Besides starting the choice, this decides where later key events go.
  void BeginChoice(int32_t i, int32_t count, uint32_t flags) override;
  void EndChoice(int32_t i) override;
  void SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) override;
  void SetMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length, int32_t n) override;
  void StartMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length) override;
  void CancelAllMessageWindowWaits() override;
  void RefreshMessageWindowFaces() override;
  bool IsAnyMessageWindowSliding() override;
  void MessageWindowsLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void MessageWindowsLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void MessageWindowsMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  void MessageWindowsKeyDown(uint32_t key) override;
  void MessageWindowsKeyUp(uint32_t key) override;
  // One point for the whole set; the windows get the same address, so it has to stay valid during
  // the call only as far as this class is concerned.
  void SetMessageWindowsPointer(const plat::Point* point) override;
  void AddMessageWindowVoicePrefix(int32_t list, const char* name) override;
  void SetLogSpeakerDefault(uint8_t speaker) override;
  bool HasLogHistory() override;
  void ClearTextLog() override;
  void RelayoutLog() override;
  int32_t GetLogPageCount() override;
  bool GetLogVoiceName(int32_t page, std::string& out) override;
  // Leaves out unchanged when it answers false.
  bool GetLogRecord(int32_t page, LogPageRecord& out) override;

  // Indexed by window number. An entry is null until CreateWindows fills it.
  std::array<std::unique_ptr<CMessageWindow>, kWindows> m_windows;
  uint8_t m_keyWindow = 0;  // the window of the last choice: keys go to it
  uint8_t m_spare = 0;

 private:
  // Visits the existing windows in number order and skips empty slots. There is no early exit: a
  // callback that wants to stop has to ignore the remaining windows itself, as the "any" queries
  // do. The callback is copied in, so results must leave it through captured references.
  template <class F>
  void ForEach(F f) {
    for (auto& w : m_windows) {
      if (w) f(*w);
    }
  }
};

}  // namespace engine
