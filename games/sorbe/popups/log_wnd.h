// SORBE's backlog: the engine's log window (the ring the text popups fill,
// the scroll codes, the posted queue, the show and hide through text popup
// 0) with SORBE's own pages. A page is one message: the records from one
// that starts a message up to the next such record, laid out with the line
// sizes the popups tagged. At most the newest 99 earlier messages are
// reachable; the newest message, the one on screen, is not.
//
// While open it takes the keys and the wheel first (the shared input
// owner), and the main window passes it the pointer in screen coordinates.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "popups/log_wnd.h"

namespace sorbe {

class CVNQWnd;

constexpr int32_t kSorbeLogBaseSize = 20;

class CLogWnd : public engine::CLogWnd {
 public:
  static constexpr int32_t kMaxSizes = 32;
  static constexpr int32_t kMaxPages = 99;
  static constexpr int32_t kMessageGap = 36;
  static constexpr int32_t kLineGap = 4;
  static constexpr int32_t kPageLeft = 16;
  static constexpr int32_t kPageTop = 16;
  // Cursor numbers: the backlog's own, the frame's, the hidden one.
  static constexpr int32_t kBacklogCursor = 5;
  static constexpr int32_t kFrameCursor = 2;
  static constexpr int32_t kHiddenCursor = -2;

  CLogWnd();
  ~CLogWnd() override;

  // Text popup 0.
  void AttachPopup(CVNQWnd* popup);
  CVNQWnd* Popup0() const { return m_popup0; }

  // mode 1 opens at the oldest page, 0 at the newest.
  bool Open(int32_t mode);
  bool Create();
  void Layout();
  void DrawPage(int32_t page);
  bool HasHistory() const;
  // 3 on popup 0's frame (a popup that can be dragged), 2 inside popup 0, 1
  // inside the main window, 0 outside (screen coordinates).
  int32_t HitTest(plat::Point screen) const override;
  // The page label of page `page` with the current last page index.
  std::string LabelText(int32_t page) const;

  void SetTextColors(uint32_t text, uint32_t shadow);
  void SetPageLabel(uint32_t colour, uint32_t shadow, int32_t size, bool half_width, int32_t x, int32_t y);
  static std::unique_ptr<plat::Font> CreateLogFont(int32_t size, int32_t weight);

  // The shared window's steps, SORBE's pages behind them.
  void BuildPages() override { Layout(); }
  int32_t RenderPage(int32_t page) override;
  void OnKeyDown(uint32_t key) override;
  void OnKeyUp(uint32_t key) override;
  void OnMouseMove(plat::Point screen) override;
  void OnLButtonDown(plat::Point screen) override;
  void OnLButtonUp(plat::Point screen) override;
  void OnRButtonDown(plat::Point screen) override;
  // A frame drag ends with popup 0 moved where the outline stands.
  void EndDrag(bool keep_capture) override;

  // The composed page shown (the front page surface).
  const engine::CSurface* PageSurface() const { return m_pageSurface.get(); }
  int32_t MessageCount() const { return m_messageCount; }
  const std::vector<int32_t>& MessageStarts() const { return m_messageStarts; }
  const std::vector<int32_t>& Sizes() const { return m_sizes; }
  int32_t CurrentPage() const { return m_currentPage; }
  int32_t FirstPage() const { return m_firstPage; }
  int32_t LastPage() const { return m_lastPage; }

  // Fields, in the order the engine knows them.
  uint8_t m_openMode = 0;
  uint8_t m_labelEnabled = 0;
  // Colour references (low byte red).
  uint32_t m_textRgb = 0xFFFFFF;
  uint32_t m_shadowRgb = 0x000000;
  uint32_t m_labelRgb = 0xFFFFFF;
  uint32_t m_labelShadowRgb = 0x000000;
  int32_t m_labelX = 0;
  int32_t m_labelY = 0;
  int32_t m_labelSize = 0;
  uint8_t m_labelHalfWidth = 0;
  std::vector<int32_t> m_sizes;
  std::array<std::unique_ptr<plat::Font>, kMaxSizes> m_sizeFonts;
  std::unique_ptr<plat::Font> m_labelFont;
  int32_t m_labelFontSize = 0;
  int32_t m_messageCount = 0;
  std::vector<int32_t> m_messageStarts;
  int32_t m_firstPage = 0;
  // The back page surface (the front one is the shared window's page).
  std::unique_ptr<engine::CSurface> m_back;
  int32_t m_pageShown = -1;
  plat::Point m_dragStart;
  plat::Point m_dragOffset;  // the outline's distance from popup 0
  int32_t m_dragHit = 0;
  uint8_t m_dragging = 0;
  plat::Rect m_outline;
  uint8_t m_closeOnRelease = 0;
  uint8_t m_activated[2] = {};
  uint8_t m_reopen = 0;
  // Op 166's three values (kept, read by nothing).
  uint8_t m_extraByte = 0;
  uint16_t m_extraWord1 = 0;
  uint16_t m_extraWord2 = 0;

 protected:
  // Key releases take the main window's path (its keyboard state first, so
  // a key let go here is not left held), which passes them on.
  bool TakesKeyUp() const override { return false; }
  // The pointer over popup 0 too: the main window passes every press,
  // release and move to the open backlog.
  bool TakesPointerFromMainWindow() const override { return true; }

 private:
  plat::Font* SizeFont(int32_t size) const;
  void Close();
  CVNQWnd* m_popup0 = nullptr;
};

}  // namespace sorbe
