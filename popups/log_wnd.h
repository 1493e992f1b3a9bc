// CLogWnd: its own log of what the text popups have shown and, while its
// window is open, that log shown page by page inside text popup 0: it takes
// the keyboard and has popup 0 paint the log instead of its own text. Our
// stand-in for its off-screen window is an input owner of the popup host:
// while open it gets the keys and the wheel first, and what it posts to
// itself (page changes, close) waits in its own queue until the owner's
// loop dispatches it.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_objects.h"
#include "graphics/surface.h"

namespace plat {
class Font;
}

namespace engine {

class CVNQWnd;

constexpr int32_t kLogLines = 512;
constexpr int32_t kLogBaseSize = 12;

struct CLogRecord {
  uint8_t pageStart = 0;
  uint8_t pendingPageStart = 0;
  int32_t size = kLogBaseSize;
  int32_t height = kLogBaseSize;
  int32_t y = 0;
  std::string text;  // runs separated by "\t" + two-digit size
};

// Scroll codes of the page change.
enum : int32_t { kSbLineUp = 0, kSbLineDown = 1, kSbPageUp = 2, kSbPageDown = 3, kSbThumbPosition = 4,
                 kSbThumbTrack = 5 };

class CLogWnd : public IPopupWindow {
 public:
  // What the window posts to itself.
  struct Posted {
    enum Kind : uint8_t { kClose, kVScroll, kCloseMain } kind = kClose;
    int32_t code = 0;
  };

  // `base_size` is the size of a reset record and of the window's own font.
  // With `fresh_ring_starts_page` the first line written into a new or
  // cleared ring starts a page, as every line after a page break does: a
  // program whose pages are counted only from page starts then keeps its
  // first page too.
  explicit CLogWnd(int32_t base_size = kLogBaseSize, bool fresh_ring_starts_page = false);
  ~CLogWnd() override;

  // Text popup 0, whose window shows the log.
  void SetPopup(CVNQWnd* popup) { m_popup = popup; }
  CVNQWnd* popup() const { return m_popup; }
  int32_t BaseSize() const { return m_baseSize; }
  // Every record reset, the indexes and the pending page start cleared.
  void Clear();

  void Append(const char* text, int32_t size);
  void MarkPageBreak();
  // The page shown becomes `page`; the previous one is returned.
  virtual int32_t RenderPage(int32_t page);
  void PaintIntoPopup();
  void TakeOverPopup(bool from_oldest);
  void ReleasePopup();
  static std::string FormatPageIndicator(int32_t current, int32_t last, uint32_t language, bool japanese_digits);
  // The indicator of the page shown: (last page + 1 - shown page, at least
  // 1) over (last page + 1).
  std::string IndicatorText() const;
  // Ends a frame drag of text popup 0 with a final move; this window has
  // none to end.
  virtual void EndDrag(bool keep_capture);

  // The window: open (creation takes the popup over) and closed.
  bool Create();
  void Destroy();
  bool IsOpen() const { return m_open; }
  // The messages of the window.
  void OnVScroll(int32_t code, int32_t position);
  virtual void OnKeyDown(uint32_t key);
  virtual void OnKeyUp(uint32_t key);
  // The pointer, passed on in screen coordinates while the window is open;
  // this window does nothing with it.
  virtual void OnMouseMove(plat::Point) {}
  virtual void OnLButtonDown(plat::Point) {}
  virtual void OnLButtonUp(plat::Point) {}
  virtual void OnRButtonDown(plat::Point) {}
  // What lies under a screen point, for the cursor; 0 = nothing of ours.
  virtual int32_t HitTest(plat::Point) const { return 0; }
  void OnSysKeyDown(uint32_t key);
  void OnMouseWheel(int32_t delta);
  void OnClose();
  // Handles what the window posted to itself; true when anything was.
  bool DispatchPosted();
  const std::deque<Posted>& posted() const { return m_posted; }

  // The ring laid out into pages (a page starts at a marked line).
  virtual void BuildPages();
  const CLogRecord& Line(int32_t i) const { return m_ring[static_cast<size_t>(i % kLogLines)]; }
  int32_t PageCount() const { return static_cast<int32_t>(m_pageTable.size()); }

  // IPopupWindow.
  bool HasWindow() const override { return m_open; }
  plat::Rect ScreenRect() const override { return plat::Rect{}; }
  bool IsVisible() const override { return m_open; }
  void SetValueByte(uint8_t) override {}

  // Fields, in the order the engine knows them.
  uint8_t m_modal = 0;
  int32_t m_lineBytes = 0;
  int32_t m_writeIndex = 0;
  int32_t m_oldestIndex = 0;
  uint8_t m_changed = 0;
  uint8_t m_pageBreakPending = 0;
  std::vector<CLogRecord> m_ring;
  std::unique_ptr<plat::Font> m_font;
  std::array<std::unique_ptr<plat::Font>, 32> m_runFonts;
  std::array<int32_t, 32> m_runSizes{};
  int32_t m_runCount = 0;
  int32_t m_currentPage = 0;
  int32_t m_lastPage = 0;
  std::vector<int32_t> m_pageTable;
  uint8_t m_startAtOldest = 0;
  uint8_t m_pageIndicator = 0;
  uint32_t m_textColor = 0x00FFFFFF;
  uint8_t m_indicatorColor = 255;
  uint32_t m_shadowColor1 = 0xff0000;
  uint32_t m_shadowColor2 = 0xff0000;
  plat::Point m_indicatorPos{464, 4};
  int32_t m_indicatorSize = 12;
  int32_t m_index = -1;
  uint8_t m_japaneseDigitsOff = 0;
  int32_t m_lineSpacing = 30;
  int32_t m_topMargin = 2;
  uint8_t m_fullScreenState[2] = {};
  int32_t m_shownPage = -1;
  std::unique_ptr<CSurface> m_pageSurface;
  std::unique_ptr<CSurface> m_composed;
  int32_t m_lastRendered = -1;
  uint8_t m_closing = 0;
  uint8_t m_enterAtEnd = 0;
  int32_t m_leftMargin = 16;
  int32_t m_topTextMargin = 16;

 protected:
  void ResetLine(CLogRecord& r);
  plat::Font* RunFont(int32_t size);
  void Post(Posted p) { m_posted.push_back(p); }
  // Whether the open window takes key releases before the main window
  // (false: they take the main window's path, which passes them on).
  virtual bool TakesKeyUp() const { return true; }
  // Whether the pointer over the popups goes to the main window while the
  // window is open (which passes it on here), not to the popup under it.
  virtual bool TakesPointerFromMainWindow() const { return false; }
  // The records from the oldest to one past the newest (the line being
  // written counts when it has text).
  int32_t EndIndex() const;

 private:
  int32_t m_baseSize;
  uint8_t m_freshPageBreak;
  CVNQWnd* m_popup = nullptr;
  bool m_open = false;
  std::deque<Posted> m_posted;
};

}  // namespace engine
