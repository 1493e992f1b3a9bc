// The second branch's message-window holder: the one message window, behind
// the operations the script, the main window, the screens and the layer
// manager address to numbered windows. Every number names the one window;
// without a window every operation does nothing and answers 0 or false.
//
// It is the message-window service of the script (its handlers reach it
// through their links) and the holder the layer manager draws, updates and
// forwards the main window's input to.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "branch2/media/layer_manager.h"
#include "branch2/windows/message_window.h"
#include "engine/message_window_service.h"

namespace branch2 {

class CScriptContext;

class CMessageWindowSet : public IMessageWindowHolder, public engine::IMessageWindowService {
 public:
  // `surfaces` are the window's panel surfaces (may be null).
  explicit CMessageWindowSet(IPanelSurfaces* surfaces = nullptr) : surfaces_(surfaces) {}
  ~CMessageWindowSet() override;
  CMessageWindowSet(const CMessageWindowSet&) = delete;
  CMessageWindowSet& operator=(const CMessageWindowSet&) = delete;

  // A window that exists is deleted and a new one made (connected to the
  // script given); false when it cannot be made.
  bool Create();
  // The script the window asks (null: none); also for a window made later.
  void SetScript(CScriptContext* script);
  CMessageWindow* window() const { return m_window.get(); }

  // --- The holder's own operations -----------------------------------------------
  // The window over `target` (`src` of the screen lies at `dest`).
  void DrawWindow(CAlphaSurface& target, plat::Point dest, const plat::Rect& src);
  // 0 not shown, 1 shown and active, 2 shown but not active.
  int32_t GetState();
  // Ops 75 and 76: the columns the text has written.
  int32_t GetColumnCount();
  void SetColumnCount(int32_t n);
  // When a scenario is loaded: the window's mode ends.
  void CancelWait();
  CAlphaSurface* GetFrameSurface();
  void SetCursorPoint(const plat::Point* point);
  void OnKeyDown(uint32_t key);
  void OnKeyUp(uint32_t key);

  // --- IMessageWindowHolder ---------------------------------------------------------
  void DrawOnto(CAlphaSurface& target, plat::Point dest, const plat::Rect& src) override {
    DrawWindow(target, dest, src);
  }
  void SlideMessageWindow(bool out) override;
  int32_t GetMessageWindowState() override { return GetState(); }
  void OnLButtonDown(uint32_t flags, plat::Point point) override;
  void OnLButtonUp(uint32_t flags, plat::Point point) override;
  void OnMouseMove(uint32_t flags, plat::Point point) override;
  void CloseMessageWindow() override;
  void ShowMessageText(const uint8_t* stream, int32_t length) override;
  void Update() override;
  bool IsInClickWait() override;
  bool IsSliding() override;
  uint32_t IdleDue() override;
  engine::IMessageWindowService* Service() override { return this; }

  // --- engine::IMessageWindowService (the window number is not looked at) ------------
  // One window, which every number names; none without a window.
  int32_t MessageWindowCount() override { return m_window ? 1 : 0; }
  void HideAllMessageWindows(bool hide) override { SlideMessageWindow(hide); }
  int32_t GetMessageWindowsState() override { return GetState(); }
  uint32_t GetMessageWindowStatus() override { return static_cast<uint32_t>(GetColumnCount()); }
  void SetMessageWindowStatus(uint32_t value) override { SetColumnCount(static_cast<int32_t>(value)); }
  // Op 248: 0 bold, 1 italic, 2 the text-drawing flag.
  void SetMessageWindowStyleFlag(int32_t window, int32_t which, bool value, bool recreate) override;
  // Op 249: colour slots 0-2.
  void SetMessageWindowTextColor(int32_t window, int32_t slot, uint32_t colour) override;
  void HideMessageWindow(int32_t, bool hide) override { SlideMessageWindow(hide); }
  int32_t GetMessageWindowState(int32_t) override { return GetState(); }
  void MoveMessageWindow(int32_t, int32_t x, int32_t y) override;
  // The frame with its second and third images (names 1-3) and the
  // buttons' two names (names 4 and 5); the sixth is not used.
  bool LoadMessageWindowImages(int32_t, const char* frame, const char* second, const char* third,
                               const char* button) override;
  bool LoadMessageWindowImageSet(int32_t, const char* const (&names)[6]) override;
  void SetMessageWindowString(int32_t, int32_t slot, const char* text, int32_t length) override;
  void SetMessageWindowTextSpeed(int32_t, int32_t delay) override;
  void SetMessageWindowFontSize(int32_t, int32_t size) override;
  void SetMessageWindowFontStyle(int32_t, uint32_t bits) override;
  void OpenMessageWindow(int32_t) override;
  void OpenMessageWindowWithSlide(int32_t, int32_t duration) override;
  void CloseMessageWindow(int32_t) override { CloseMessageWindow(); }
  void CloseMessageWindowWithSlide(int32_t, int32_t duration) override;
  void ShowMessageText(int32_t, const uint8_t* stream, int32_t length) override { ShowMessageText(stream, length); }
  void SetMessageTextArea(int32_t, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void SetMessageWindowFacePosition(int32_t, int32_t x, int32_t y) override;

  // Choices (ops 19, 21-24, 26-28).
  void SetChoiceColors(int32_t, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, uint32_t c5,
                       uint32_t c6) override;
  void SetChoiceItem(int32_t, int32_t item, const char* text, int32_t x, int32_t y, int32_t w, int32_t h) override;
  void ClearChoiceItems(int32_t) override;
  void ShuffleChoiceItems(int32_t) override;
  void AddChoiceLabel(int32_t, const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour1,
                      uint32_t colour2) override;
  void BeginChoice(int32_t, int32_t count, uint32_t flags) override;
  void EndChoice(int32_t) override;
  void SetChoiceInput(int32_t, uint32_t variable, int32_t mode) override;
  // Op 214: line n (1-31) of the line set; its header, which starts it.
  void SetMessageWindowItemText(int32_t, const uint8_t* stream, int32_t length, int32_t n) override;
  void StartMessageWindowItemText(int32_t, const uint8_t* stream, int32_t length) override;

  void CloseAllMessageWindows() override { CloseMessageWindow(); }
  void EndAllChoices() override { EndChoice(0); }
  void CancelAllMessageWindowWaits() override { CancelWait(); }
  bool IsAnyMessageWindowSliding() override { return IsSliding(); }
  // Ctrl's held skip and the right click: shown and typing, or a choice
  // taking input.
  bool IsAnyMessageWindowBusy() override;
  // The backlog opener: shown and active with a text or a choice in it.
  bool IsMessageWindowBusy() override;
  // Main-window client coordinates.
  void MessageWindowsLButtonDown(uint32_t flags, int32_t x, int32_t y) override {
    OnLButtonDown(flags, plat::Point{x, y});
  }
  void MessageWindowsLButtonUp(uint32_t flags, int32_t x, int32_t y) override {
    OnLButtonUp(flags, plat::Point{x, y});
  }
  void MessageWindowsMouseMove(uint32_t flags, int32_t x, int32_t y) override {
    OnMouseMove(flags, plat::Point{x, y});
  }
  void MessageWindowsKeyDown(uint32_t key) override { OnKeyDown(key); }
  void MessageWindowsKeyUp(uint32_t key) override { OnKeyUp(key); }
  void SetMessageWindowsPointer(const plat::Point* point) override { SetCursorPoint(point); }

  // The log (its stored values; the backlog's questions).
  void AddMessageWindowVoicePrefix(int32_t list, const char* name) override;
  void SetLogSpeakerDefault(uint8_t speaker) override;
  bool HasLogHistory() override;
  void ClearTextLog() override;
  void RelayoutLog() override;
  int32_t GetLogPageCount() override;
  bool GetLogVoiceName(int32_t page, std::string& out) override;
  bool GetLogRecord(int32_t page, engine::LogPageRecord& out) override;
  // Ops 174 and 166.
  void SetLogArea(const plat::Rect& area, uint8_t set);
  void SetLogSpacing(int32_t a, int32_t b);
  void SetMessageWindowLogArea(const plat::Rect& area) override { SetLogArea(area, 1); }
  void SetMessageWindowLogSpacing(int32_t a, int32_t b) override { SetLogSpacing(a, b); }
  // The backlog screen's page drawing and its current page (-1 without a window).
  bool DrawLogPage(int32_t page, int32_t x, int32_t y, CAlphaSurface* target, const CLogPageStyle& style = {},
                   plat::Rect* bounds = nullptr);
  int32_t SetLogPage(int32_t page);

 private:
  IPanelSurfaces* surfaces_;
  CScriptContext* script_ = nullptr;
  std::unique_ptr<CMessageWindow> m_window;
};

}  // namespace branch2
