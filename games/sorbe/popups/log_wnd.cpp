/*
 * Shows earlier messages from the text ring as pages in text popup 0's window. Create makes two
 * surfaces of the popup's size, Layout walks the ring to give each record its y and to note where
 * messages start, and the fonts are then made from the sizes Layout found. DrawPage composes one
 * message off screen, swaps the surfaces and paints the result into the popup when the log is
 * open. Input handlers either draw a page directly or post scroll and close steps to the shared
 * window. m_pageShown names the composed page; -1 makes the next DrawPage compose again.
 */
#include "games/sorbe/popups/log_wnd.h"

#include <algorithm>
#include <string>

#include "games/sorbe/popups/vnq_wnd.h"
#include "graphics/surface.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "popups/popup_context.h"
#include "popups/popup_overlays.h"
#include "windows/cursor_set.h"
#include "windows/panel_text.h"

namespace sorbe {
namespace {

bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The size a tab at `at` sets, or -1 when the tab is not followed by two
// digits (then it sets nothing).
int32_t TabSize(const std::string& t, size_t at) {
  // Both digits must lie inside the record, so a tab in its last two bytes sets nothing. "\t24"
  // gives 2 * 10 + 4 = 24.
  if (at + 2 >= t.size() || !IsDigit(t[at + 1]) || !IsDigit(t[at + 2])) return -1;
  return (t[at + 1] - '0') * 10 + (t[at + 2] - '0');
}

// Whether record `r` opens a message: it carries a start flag, and the
// record before it is not an empty start record (a page cleared with
// nothing written, whose message this record goes on).
struct MessageOpener {
  // Carried from record to record, so one opener must see the records in ring order, from the
  // oldest on. A start record with no text followed by a start record with text counts as one
  // message, opened at the empty one.
  bool previous_start = false, previous_empty = false;
  bool Opens(const engine::CLogRecord& r) {
    const bool start = r.pageStart || r.pendingPageStart;
    const bool opens = start && !(previous_start && previous_empty);
    previous_start = start;
    previous_empty = r.text.empty();
    return opens;
  }
};

}  // namespace

// A page here is a message counted from its start record; the first text of
// a fresh ring is a message too, though no page was cleared before it.
CLogWnd::CLogWnd() : engine::CLogWnd(kSorbeLogBaseSize, true) { m_topMargin = 0; }

CLogWnd::~CLogWnd() = default;

void CLogWnd::AttachPopup(CVNQWnd* popup) {
  // Create, HitTest and the drag need the SORBE type of the popup, so it is kept here besides the
  // pointer the shared window holds.
  m_popup0 = popup;
  SetPopup(popup);
}

bool CLogWnd::Open(int32_t mode) {
  m_openMode = static_cast<uint8_t>(mode);
  m_startAtOldest = mode == 1 ? 1 : 0;
  m_activated[0] = m_activated[1] = 0;
  m_reopen = 0;
  return Create();
}

bool CLogWnd::Create() {
  // Without popup 0 there is no size to make the pages in, and a log already open keeps its
  // surfaces.
  if (IsOpen() || !m_popup0) return false;
  const int32_t w = m_popup0->m_width, h = m_popup0->m_height;
  for (std::unique_ptr<engine::CSurface>* s : {&m_pageSurface, &m_back}) {
    *s = std::make_unique<engine::CSurface>();
    if (!(*s)->Create(w, h, 0)) {
      // Both go when either fails, so a failed Create leaves no half pair for DrawPage to swap.
      m_pageSurface.reset();
      m_back.reset();
      return false;
    }
    (*s)->Fill(0, 0, 0);
  }
  // The surfaces are new and black, so no page counts as composed, even if the same page number
  // was shown last time.
  m_pageShown = -1;
  m_dragging = 0;
  m_dragHit = 0;
  m_closeOnRelease = 0;
  if (engine::CCursorSet* c = engine::PopupCursors()) c->ShowCursorNow(kBacklogCursor);
  // Must run before the fonts are made: it fills m_sizes, and m_sizeFonts[i] is the font for
  // m_sizes[i].
  Layout();
  for (size_t i = 0; i < m_sizes.size(); ++i) m_sizeFonts[i] = CreateLogFont(m_sizes[i], 900);
  // The label's font outlives a close and is made again only when SetPageLabel has changed the
  // size since.
  if (m_labelSize != m_labelFontSize) {
    m_labelFont = CreateLogFont(m_labelSize, 900);
    m_labelFontSize = m_labelSize;
  }
  return engine::CLogWnd::Create();
}

void CLogWnd::Layout() {
  m_sizes.clear();
  m_messageStarts.clear();
  int32_t offset = 0;
  MessageOpener opener;
  for (int32_t i = m_oldestIndex, end = EndIndex(); i != end; i = (i + 1) % engine::kLogLines) {
    engine::CLogRecord& r = m_ring[static_cast<size_t>(i)];
    // The offsets run through the whole ring. With one line of size 20 in each message, the first
    // record gets y = 36, and the next message starts at 36 + 20 + 4 + 36 = 96. DrawPage takes off
    // the first record's y, so the gap does not show on a page.
    if (opener.Opens(r)) {
      m_messageStarts.push_back(i);
      offset += kMessageGap;
    }
    r.y = offset;
    offset += r.size + kLineGap;
    const std::string& t = r.text;
    for (size_t at = 0; at < t.size();) {
      const uint8_t c = static_cast<uint8_t>(t[at]);
      if (IsLeadByte(c)) {
        // A two-byte character is stepped over whole; a lead byte that ends the record counts as
        // one byte, so `at` never passes the end.
        at += at + 1 < t.size() ? 2 : 1;
        continue;
      }
      if (c == '\t') {
        const int32_t size = TabSize(t, at);
        if (size < 0) {
          ++at;
          continue;
        }
        // Each size is listed once, at most kMaxSizes of them, so m_sizeFonts has a slot for every
        // entry. The base size uses m_font.
        if (size != kSorbeLogBaseSize && size != 0 && static_cast<int32_t>(m_sizes.size()) < kMaxSizes &&
            std::find(m_sizes.begin(), m_sizes.end(), size) == m_sizes.end())
          m_sizes.push_back(size);
        at += 3;
        continue;
      }
      ++at;
    }
  }
  // One less than the starts, as the newest message has no page; an empty ring gives -1, which the
  // next test treats like 0.
  m_messageCount = static_cast<int32_t>(m_messageStarts.size()) - 1;
  if (m_messageCount < 1) {
    m_lastPage = m_firstPage = 0;
  } else {
    // With 121 starts there are 120 messages, n is 99, m_lastPage 98 and m_firstPage 21. Page 0 is
    // then message 21 and page 98 message 119, while message 120 stays out of reach.
    const int32_t n = std::min(m_messageCount, kMaxPages);
    m_lastPage = n - 1;
    m_firstPage = m_messageCount - n;
  }
}

plat::Font* CLogWnd::SizeFont(int32_t size) const {
  if (size == kSorbeLogBaseSize) return m_font.get();
  for (size_t i = 0; i < m_sizes.size(); ++i)
    if (m_sizes[i] == size) return m_sizeFonts[i].get();
  // DrawPage keeps the font it had when a size has none.
  return nullptr;
}

std::string CLogWnd::LabelText(int32_t page) const {
  // Pages count up from the oldest, the label counts back from the newest: with m_lastPage 4, page
  // 0 is labelled 5 of 5 and page 4 is labelled 1 of 5.
  const int32_t total = m_lastPage + 1;
  return FormatPageIndicator(std::max(1, total - page), total, engine::PopupLanguage(), m_labelHalfWidth == 0);
}

void CLogWnd::DrawPage(int32_t page) {
  // Set before the early return, so the current page follows the request even when nothing has to
  // be composed.
  m_currentPage = page;
  if (page == m_pageShown || !m_back) return;
  m_back->Fill(0, 0, 0);
  const int32_t message = m_firstPage + page;
  // The next message's start is where this one stops, so a message without a successor is not
  // drawn; the page then stays black but for its label.
  if (message >= 0 && message + 1 < static_cast<int32_t>(m_messageStarts.size())) {
    const int32_t first = m_messageStarts[static_cast<size_t>(message)];
    const int32_t stop = m_messageStarts[static_cast<size_t>(message + 1)];
    const int32_t first_y = m_ring[static_cast<size_t>(first)].y;
    for (int32_t i = first; i != stop; i = (i + 1) % engine::kLogLines) {
      const engine::CLogRecord& r = m_ring[static_cast<size_t>(i)];
      const int32_t y = r.y - first_y + m_topMargin + kPageTop;
      int32_t x = kPageLeft, size = kSorbeLogBaseSize;
      plat::Font* font = m_font.get();
      const std::string& t = r.text;
      std::string run;
      int32_t run_x = x;
      // Text of one size is gathered and drawn in one call. It has to be drawn before a tab
      // changes `font` and `size`, and run_x then moves to where the next run begins.
      auto flush = [&] {
        if (!run.empty() && font) m_back->DrawString(run_x, y, m_textRgb, m_shadowRgb, font, size, run.c_str(), true);
        run.clear();
        run_x = x;
      };
      for (size_t at = 0; at < t.size();) {
        const uint8_t c = static_cast<uint8_t>(t[at]);
        if (c == '\t') {
          flush();
          const int32_t next = TabSize(t, at);
          if (next < 0) {
            ++at;
            continue;
          }
          size = next;
          if (plat::Font* f = SizeFont(size)) font = f;
          at += 3;
          continue;
        }
        const size_t n = IsLeadByte(c) && at + 1 < t.size() && t[at + 1] != '\t' ? 2 : 1;
        run.append(t, at, n);
        // The advance is counted, not measured: at size 20 a two-byte character takes 20 pixels
        // and a one-byte character 10.
        x += n == 2 ? size : size / 2;
        at += n;
      }
      flush();
    }
  }
  if (m_labelEnabled && m_labelFont) {
    const std::string label = LabelText(page);
    m_back->DrawString(m_labelX, m_labelY, m_labelRgb, m_labelShadowRgb, m_labelFont.get(), m_labelSize,
                       label.c_str(), true);
  }
  // Composed on the back surface and swapped only when finished, so the popup is never painted
  // from a half-drawn page.
  std::swap(m_back, m_pageSurface);
  m_pageShown = page;
  m_shownPage = m_lastRendered = page;
  if (IsOpen()) PaintIntoPopup();
}

int32_t CLogWnd::RenderPage(int32_t page) {
  const int32_t previous = m_pageShown;
  DrawPage(page);
  // The page composed before this call, or -1 when there was none or a colour or label change had
  // discarded it.
  return previous;
}

bool CLogWnd::HasHistory() const {
  if (!m_popup0 || !m_popup0->IsShown()) return false;
  if (m_popup0->IsHideable() && !m_popup0->m_visible) return false;
  if (m_popup0->IsDragging()) return false;
  // Counted from the ring itself, since m_messageStarts is only as fresh as the last Layout. Two
  // messages are enough, the newest having no page, so the walk stops there.
  int32_t messages = 0;
  MessageOpener opener;
  for (int32_t i = m_oldestIndex, end = EndIndex(); i != end && messages < 2; i = (i + 1) % engine::kLogLines)
    if (opener.Opens(m_ring[static_cast<size_t>(i)])) ++messages;
  return messages >= 2;
}

int32_t CLogWnd::HitTest(plat::Point p) const {
  // Popup 0 is asked first, as it may lie over the main window. HitFrame takes the point relative
  // to the popup's corner.
  if (m_popup0 && m_popup0->IsShown() && m_popup0->WindowRect().Contains(p))
    return m_popup0->m_draggable && m_popup0->HitFrame(p.x - m_popup0->m_x, p.y - m_popup0->m_y) ? 3 : 2;
  return plat::kScreenRect.Contains(p) ? 1 : 0;
}

void CLogWnd::SetTextColors(uint32_t text, uint32_t shadow) {
  m_textRgb = text;
  m_shadowRgb = shadow;
  // Nothing is drawn here; the colours show when a page is next drawn.
  m_pageShown = -1;
}

void CLogWnd::SetPageLabel(uint32_t colour, uint32_t shadow, int32_t size, bool half_width, int32_t x, int32_t y) {
  m_labelRgb = colour;
  m_labelShadowRgb = shadow;
  // The font for a new size is made by the next Create.
  m_labelSize = size;
  m_labelHalfWidth = half_width ? 1 : 0;
  m_labelX = x;
  m_labelY = y;
  m_labelEnabled = 1;
  m_pageShown = -1;
}

std::unique_ptr<plat::Font> CLogWnd::CreateLogFont(int32_t size, int32_t weight) {
  return engine::CreatePanelFont(size, weight >= 700, false);
}

void CLogWnd::EndDrag(bool) {
  if (!m_dragging) return;
  // Cleared first, so a second call does not move the popup again.
  m_dragging = 0;
  if (!m_popup0) return;
  if (engine::CPopupOverlayHost* host = m_popup0->host()) host->HideDragFrame();
  m_popup0->MoveTo(m_popup0->m_x + m_dragOffset.x, m_popup0->m_y + m_dragOffset.y);
}

void CLogWnd::Close() {
  // A drag still open is finished first, so its outline does not stay up after the log closes.
  EndDrag(false);
  Post(Posted{Posted::kClose, 0});
}

void CLogWnd::OnKeyDown(uint32_t key) {
  // A key pressed between the click on the last page and its release calls off the close that the
  // click had armed.
  m_closeOnRelease = 0;
  switch (key) {
    case plat::kVkControl:
    case plat::kVkMenu: EndDrag(true); break;
    case plat::kVkEscape:
    case plat::kVkEnd: Close(); break;
    case plat::kVkPrior: Post(Posted{Posted::kVScroll, engine::kSbPageUp}); break;
    case plat::kVkNext: Post(Posted{Posted::kVScroll, engine::kSbPageDown}); break;
    case plat::kVkHome:
      if (m_messageCount >= 1) DrawPage(0);
      break;
    case plat::kVkUp: Post(Posted{Posted::kVScroll, engine::kSbLineUp}); break;
    case plat::kVkDown: Post(Posted{Posted::kVScroll, engine::kSbLineDown}); break;
    default: break;
  }
}

void CLogWnd::OnKeyUp(uint32_t key) {
  if (key == plat::kVkReturn) Post(Posted{Posted::kVScroll, engine::kSbLineDown});
}

void CLogWnd::OnMouseMove(plat::Point p) {
  if (m_dragging) {
    m_outline = m_popup0->WindowRect();
    const int32_t dx = p.x - m_dragStart.x, dy = p.y - m_dragStart.y;
    // Measured from the press each time and added to the popup's unmoved rectangle, so moves do
    // not add up. A press at (100, 100) and a pointer at (130, 90) give (30, -10).
    m_dragOffset = plat::Point{dx, dy};
    m_outline = plat::Rect{m_outline.left + dx, m_outline.top + dy, m_outline.right + dx, m_outline.bottom + dy};
    if (engine::CPopupOverlayHost* host = m_popup0->host()) host->ShowDragFrame(m_outline);
    return;
  }
  engine::CCursorSet* c = engine::PopupCursors();
  if (!c) return;
  switch (HitTest(p)) {
    case 0: c->ShowCursorNow(kHiddenCursor); break;
    case 3: c->ShowCursorNow(kFrameCursor); break;
    default: c->ShowCursorNow(kBacklogCursor); break;
  }
}

void CLogWnd::OnRButtonDown(plat::Point p) {
  if (HitTest(p) >= 1) Close();
}

void CLogWnd::OnLButtonDown(plat::Point p) {
  m_dragging = 0;
  const int32_t hit = HitTest(p);
  if (hit == 3) {
    m_dragging = 1;
    m_dragHit = hit;
    m_dragStart = p;
    m_dragOffset = plat::Point{};
    m_outline = m_popup0->WindowRect();
    if (engine::CPopupOverlayHost* host = m_popup0->host()) host->ShowDragFrame(m_outline);
    return;
  }
  if (hit < 1) return;
  // A click goes one message newer; on the newest page it only arms the close, which OnLButtonUp
  // carries out.
  if (m_currentPage < m_lastPage) DrawPage(m_currentPage + 1);
  else m_closeOnRelease = 1;
}

void CLogWnd::OnLButtonUp(plat::Point p) {
  if (m_closeOnRelease) {
    m_closeOnRelease = 0;
    Close();
    return;
  }
  if (!m_dragging) return;
  // Taken from the release point itself, as the last move may have been reported elsewhere.
  m_dragOffset = plat::Point{p.x - m_dragStart.x, p.y - m_dragStart.y};
  EndDrag(false);
}

}  // namespace sorbe
