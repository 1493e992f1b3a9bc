// TRENK2's eight message windows, made together and deleted together. The
// set is the shared window service the layer manager, the script's window
// commands and the main window reach; window 0's backlog is the one the
// history reads. Window numbers outside 0..7 name no window.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/message_window_set.h"
#include "games/trenk2/windows/message_window.h"
#include "games/trenk2/windows/message_window_extras.h"

namespace trenk2 {

class CMessageWindowSet : public engine::IMessageWindowSet, public IMessageWindowExtras {
 public:
  static constexpr int32_t kWindows = 8;

  CMessageWindowSet() = default;
  ~CMessageWindowSet() override = default;

  CMessageWindow* GetWindow(int32_t i) const {
    return i >= 0 && i < kWindows ? m_windows[static_cast<size_t>(i)].get() : nullptr;
  }
  // The first window whose hit test answers (1 or 2) ends the search: its
  // answer, 0 when none does.
  int32_t HitTestPoint(int32_t x, int32_t y, int32_t* window = nullptr) const;

  // IMessageWindowSet.
  bool CreateWindows() override;
  void DrawAll(engine::CSurface& target, plat::Point dest, const plat::Rect& src) override;
  void HideAll(bool hide) override;
  int32_t WindowsState() override;
  void UpdateAll() override;
  uint32_t IdleDue(uint32_t game_clock) override;
  bool IsAnyInClickWait() override;
  engine::CSurface* GetFrameImage(int32_t i) override;
  uint32_t GetMessageWindowStatus() override;
  void SetMessageWindowStatus(uint32_t value) override;
  void SetMessageWindowTextColor(int32_t i, int32_t slot, uint32_t colour) override;

  // IMessageWindowService.
  void HideMessageWindow(int32_t i, bool hide) override;
  int32_t GetMessageWindowState(int32_t i) override;
  void MoveMessageWindow(int32_t i, int32_t x, int32_t y) override;
  bool LoadMessageWindowImages(int32_t i, const char* frame, const char* buttons, const char* hit_mask,
                               const char* indicator) override;
  void SetMessageWindowString(int32_t i, int32_t slot, const char* text, int32_t length) override;
  void SetMessageWindowTextSpeed(int32_t i, int32_t delay) override;
  void OpenMessageWindow(int32_t i) override;
  void OpenMessageWindowWithSlide(int32_t i, int32_t) override { OpenMessageWindow(i); }
  void CloseMessageWindow(int32_t i) override;
  void CloseMessageWindowWithSlide(int32_t i, int32_t) override { CloseMessageWindow(i); }
  void ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) override;
  void CloseAllMessageWindows() override;
  void CancelAllMessageWindowWaits() override;
  bool IsAnyMessageWindowBusy() override;
  bool IsMessageWindowBusy() override;
  void MessageWindowsLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void MessageWindowsLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void SetLogSpeakerDefault(uint8_t speaker) override;
  void ClearTextLog() override;

  // Op 33 (the frame, the face), ops 39, 40 and 248, the face's place and
  // its redraw.
  bool LoadMessageWindowImageSet(int32_t i, const char* const (&names)[6]) override;
  void SetMessageWindowFontSize(int32_t i, int32_t size) override;
  void SetMessageWindowFontStyle(int32_t i, uint32_t bits) override;
  void SetMessageWindowStyleFlag(int32_t i, int32_t which, bool value, bool recreate) override;
  void SetMessageWindowFacePosition(int32_t i, int32_t x, int32_t y) override;
  void RefreshMessageWindowFaces() override;

  // IMessageWindowExtras.
  void SetBacklogSwitch(bool on) override;
  void SetHistoryColors(uint32_t text, uint32_t shadow) override;
  void SetPageNumber(uint32_t colour, uint32_t shadow, int32_t x, int32_t y, int32_t size, bool shown) override;
  void SetLineGap(int32_t value, int32_t gap) override;
  // Choices and click items (message_window_set_choices.cpp).
  void SetChoiceColors(int32_t i, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                       uint32_t c6) override;
  void SetChoiceItem(int32_t i, int32_t item, const char* text, int32_t x, int32_t y, int32_t w, int32_t h) override;
  void ClearChoiceItems(int32_t i) override;
  void AddChoiceLabel(int32_t i, const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour1,
                      uint32_t colour2) override;
  void BeginChoice(int32_t i, int32_t count, uint32_t flags) override;
  void EndChoice(int32_t i) override;
  void EndAllChoices() override;
  void SetChoiceInput(int32_t i, uint32_t variable, int32_t mode) override;
  // Op 214 with an index n: choice n - 1 takes the text, for a window open for text
  // without a choice; op 214 without one has no item text here and ends
  // the script's wait at once.
  void SetMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length, int32_t n) override;
  void StartMessageWindowItemText(int32_t i, const uint8_t* stream, int32_t length) override;
  void MessageWindowsMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  void MessageWindowsKeyDown(uint32_t key) override;
  // The choice test of window i.
  bool HoldsChoice(int32_t i) const;
  // The history view (message_window_set_history.cpp): its operations go
  // to window i or to the window whose view is open (its look is set for
  // all eight windows at once, IMessageWindowExtras).
  // Window 0's page count and history test.
  int32_t GetLogPageCount() override;
  bool HasLogHistory() override;
  bool OpenHistory(int32_t i, int32_t page);
  void CloseHistory();
  // The window whose view is open, -1 none.
  int32_t HistoryWindow() const;
  bool HistoryPageForward();
  bool HistoryPageBack();
  // A key or the wheel for the open view (away from the player a page
  // back, towards a page on); false when the view is closed (or closes).
  bool HistoryKey(uint32_t key);
  bool HistoryWheel(int32_t delta);

  std::array<std::unique_ptr<CMessageWindow>, kWindows> m_windows;

 protected:
  // One window of the set (the programs built on TRENK2's give their own).
  virtual std::unique_ptr<CMessageWindow> MakeWindow() { return std::make_unique<CMessageWindow>(); }

 private:
  template <class F>
  void ForEach(F f) {
    for (auto& w : m_windows)
      if (w) f(*w);
  }
  template <class F>
  void With(int32_t i, F f) {
    if (CMessageWindow* w = GetWindow(i)) f(*w);
  }
};

}  // namespace trenk2
