/*
 * Collects text into a ring of lines, cuts the ring into pages and draws one page at a time over a
 * popup's background. Append fills the ring; opening runs BuildPages, whose table RenderPage uses
 * to draw a page, and PaintIntoPopup combines that with the background. Keys and wheel either act
 * at once or post an entry that waits for DispatchPosted. The popup has to be set before Create,
 * and closing hands the popup and the input back.
 */
#include "popups/log_wnd.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "engine/window_services.h"
#include "graphics/pixel_kernels.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "popups/popup_context.h"
#include "popups/popup_overlays.h"
#include "popups/vnq_wnd.h"
#include "windows/cursor_set.h"
#include "windows/panel_text.h"

namespace engine {

CLogWnd::CLogWnd(int32_t base_size, bool fresh_ring_starts_page)
    : m_ring(kLogLines), m_baseSize(base_size), m_freshPageBreak(fresh_ring_starts_page ? 1 : 0) {
  for (CLogRecord& r : m_ring) ResetLine(r);
  m_pageBreakPending = m_freshPageBreak;
  m_font = CreatePanelFont(m_baseSize, true, false);
}

void CLogWnd::Clear() {
  for (CLogRecord& r : m_ring) ResetLine(r);
  // The page table and m_lastPage keep describing the old lines until BuildPages runs again.
  m_writeIndex = m_oldestIndex = m_lineBytes = 0;
  m_pageBreakPending = m_freshPageBreak;
  m_changed = 1;
}

int32_t CLogWnd::EndIndex() const { return m_lineBytes > 0 ? (m_writeIndex + 1) % kLogLines : m_writeIndex; }

CLogWnd::~CLogWnd() {
  if (m_open) Destroy();
}

void CLogWnd::ResetLine(CLogRecord& r) {
  r.pageStart = r.pendingPageStart = 0;
  r.size = r.height = m_baseSize;
  r.y = 0;
  r.text.clear();
}

void CLogWnd::Append(const char* text, int32_t size) {
  if (!text) return;
  for (const char* p = text; *p;) {
    const int32_t n = GetSjisCharByteCount(p);
    CLogRecord& line = m_ring[static_cast<size_t>(m_writeIndex)];
    if (m_lineBytes == 0) {
      line.pageStart = line.pendingPageStart = m_pageBreakPending;
      line.size = line.height = m_baseSize;
      line.text.clear();
      m_pageBreakPending = 0;
    }
    if (*p == '\n') {
      m_writeIndex = (m_writeIndex + 1) % kLogLines;
      // The write position caught up with the oldest line, which is dropped: going from 511 to 0
      // while the oldest is 0 moves the oldest to 1.
      if (m_writeIndex == m_oldestIndex) m_oldestIndex = (m_oldestIndex + 1) % kLogLines;
      ResetLine(m_ring[static_cast<size_t>(m_writeIndex)]);
      m_lineBytes = 0;
      ++p;
      continue;
    }
    // A tag precedes the line's first character and each change of size: "ab" at 12 then "c" at 20
    // is stored as \t12ab\t20c. m_lineBytes leaves the tags out.
    if (m_lineBytes == 0 || size != line.size) {
      char tag[8];
      // The double modulo yields two digits for any size, as RenderPage reads exactly two after
      // the tab: 112 is stored as 12.
      std::snprintf(tag, sizeof tag, "\t%02d", ((size % 100) + 100) % 100);
      line.text += tag;
      line.size = size;
    }
    line.text.append(p, static_cast<size_t>(n));
    m_lineBytes += n;
    line.height = std::max(line.height, size);
    m_changed = 1;
    p += n;
  }
}

// A line that already has text stays on its page; the break waits for the next line to get its
// first character.
void CLogWnd::MarkPageBreak() {
  m_ring[static_cast<size_t>(m_writeIndex)].pendingPageStart = 1;
  m_pageBreakPending = 1;
}

// Walks the ring and notes the index of the line each page begins with. A popup 198 high with the
// default margins 16 and 2 and spacing 30 leaves 180, so a page is full at 6 lines.
void CLogWnd::BuildPages() {
  m_pageTable.clear();
  const int32_t area = m_popup ? m_popup->m_height - m_topTextMargin - m_topMargin : 0;
  const int32_t per_page = std::max(1, area / std::max(1, m_lineSpacing));
  const int32_t end = EndIndex();
  int32_t on_page = 0;
  for (int32_t i = m_oldestIndex; i != end; i = (i + 1) % kLogLines) {
    CLogRecord& r = m_ring[static_cast<size_t>(i)];
    if (m_pageTable.empty() || r.pageStart || on_page >= per_page) {
      m_pageTable.push_back(i);
      on_page = 0;
    }
    r.y = on_page * m_lineSpacing;
    ++on_page;
  }
  // An empty log still gets one page, so m_lastPage is 0 rather than -1 and OnVScroll's clamp
  // keeps a valid range.
  if (m_pageTable.empty()) m_pageTable.push_back(m_oldestIndex);
  m_lastPage = static_cast<int32_t>(m_pageTable.size()) - 1;
}

// Fonts are made on first use and kept in up to 32 slots owned here; a size below 1, or a new size
// with the slots full, falls back to the base font.
plat::Font* CLogWnd::RunFont(int32_t size) {
  if (size == m_baseSize) return m_font.get();
  for (int32_t i = 0; i < m_runCount; ++i)
    if (m_runSizes[static_cast<size_t>(i)] == size) return m_runFonts[static_cast<size_t>(i)].get();
  if (m_runCount >= static_cast<int32_t>(m_runSizes.size()) || size <= 0) return m_font.get();
  m_runSizes[static_cast<size_t>(m_runCount)] = size;
  m_runFonts[static_cast<size_t>(m_runCount)] = CreatePanelFont(size, true, false);
  return m_runFonts[static_cast<size_t>(m_runCount++)].get();
}

// Draws only a page other than the one last rendered, and paints the popup only if the shown page
// changed while the window is open. A scroll still queued at closing therefore leaves the popup
// alone.
int32_t CLogWnd::RenderPage(int32_t page) {
  const int32_t previous = m_shownPage;
  m_shownPage = page;
  if (!m_popup) return previous;
  const int32_t w = m_popup->m_width, h = m_popup->m_height;
  if (!m_pageSurface || m_pageSurface->GetSize().x != w || m_pageSurface->GetSize().y != h) {
    m_pageSurface = std::make_unique<CSurface>();
    m_lastRendered = -1;
    if (!m_pageSurface->Create(w, h, 0)) {
      m_pageSurface.reset();
      return previous;
    }
  }
  if (page != m_lastRendered) {
    m_pageSurface->Fill(0, 0, 0);
    if (page >= 0 && page < PageCount()) {
      const int32_t first = m_pageTable[static_cast<size_t>(page)];
      const int32_t stop = page + 1 < PageCount() ? m_pageTable[static_cast<size_t>(page + 1)]
                                                  : EndIndex();
      const int32_t first_y = m_ring[static_cast<size_t>(first)].y;
      for (int32_t i = first; i != stop; i = (i + 1) % kLogLines) {
        const CLogRecord& r = m_ring[static_cast<size_t>(i)];
        const int32_t y = (r.y - first_y) + m_topMargin + m_topTextMargin;
        int32_t x = m_leftMargin, size = m_baseSize;
        plat::Font* f = m_font.get();
        const std::string& t = r.text;
        for (size_t at = 0; at < t.size();) {
          if (t[at] == '\t' && at + 2 < t.size()) {
            size = (t[at + 1] - '0') * 10 + (t[at + 2] - '0');
            f = RunFont(size);
            at += 3;
            continue;
          }
          const size_t next = std::min(t.find('\t', at), t.size());
          const std::string run = t.substr(at, next - at);
          m_pageSurface->DrawString(x, y, m_textColor, m_shadowColor1, f, size, run.c_str(), true);
          // Half the size per byte: a two-byte character at size 20 moves 20 pixels, a single-byte
          // one 10.
          x += static_cast<int32_t>(run.size()) * size / 2;
          at = next;
        }
      }
    }
    if (m_pageIndicator) {
      const std::string ind = IndicatorText();
      m_pageSurface->DrawString(m_indicatorPos.x, m_indicatorPos.y,
                               MakeColorRef(m_indicatorColor, m_indicatorColor, m_indicatorColor), m_shadowColor2,
                               RunFont(m_indicatorSize), m_indicatorSize, ind.c_str(), true);
    }
    m_lastRendered = page;
  }
  if (previous != page && m_open) PaintIntoPopup();
  return previous;
}

void CLogWnd::PaintIntoPopup() {
  if (!m_popup || !m_popup->m_background) return;
  const int32_t w = m_popup->m_width, h = m_popup->m_height;
  if (!m_composed || m_composed->GetSize().x != w || m_composed->GetSize().y != h) {
    m_composed = std::make_unique<CSurface>();
    if (!m_composed->Create(w, h, 0)) {
      m_composed.reset();
      return;
    }
  }
  m_composed->Blit(plat::Point{0, 0}, *m_popup->m_background, plat::Rect{0, 0, w, h});
  // The page already shown is requested again, so RenderPage finds no change of page and does not
  // call back into this method.
  if (m_shownPage != m_lastRendered) RenderPage(m_shownPage);
  if (m_pageSurface) m_composed->DrawTransparent(plat::Point{0, 0}, *m_pageSurface, plat::Rect{0, 0, w, h});
  // The popup gets a plain pointer while this object keeps the surface; ReleasePopup passes null
  // to withdraw it.
  m_popup->SetLogOwned(m_composed.get());
  m_popup->RedrawFrom(m_composed.get());
}

std::string CLogWnd::FormatPageIndicator(int32_t current, int32_t last, uint32_t language, bool japanese_digits) {
  const int32_t c = ((current % 100) + 100) % 100, l = ((last % 100) + 100) % 100;
  if (language == 0 && japanese_digits) {
    const std::string space = Sjis("　"), slash = Sjis("／");
    auto two = [&](int32_t v) {
      // 82 4F is the Shift-JIS full-width 0, so 12 becomes 82 50 82 51, and 7 becomes a full-width
      // space and 82 56.
      std::string s = v < 10 ? space : std::string{'\x82', static_cast<char>(0x4F + v / 10)};
      s += std::string{'\x82', static_cast<char>(0x4F + v % 10)};
      return s;
    };
    return two(c) + slash + two(l);
  }
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2d/%2d", c, l);
  return buf;
}

std::string CLogWnd::IndicatorText() const {
  const int32_t pages = m_lastPage + 1;
  return FormatPageIndicator(std::max(1, pages - m_shownPage), pages, PopupLanguage(), m_japaneseDigitsOff == 0);
}

void CLogWnd::EndDrag(bool) {}

bool CLogWnd::Create() {
  if (m_open || !m_popup) return false;
  m_open = true;
  m_closing = 0;
  if (CPopupOverlayHost* host = m_popup->host()) {
    // The open window has the focus: no popup clicked before takes the keys
    // the window lets pass.
    host->SetFocus(nullptr);
    host->SetPointerToMainWindow(TakesPointerFromMainWindow());
    // The handler captures this object, so it must be removed before the object goes; the
    // destructor closes an open window, and ReleasePopup then clears it.
    host->SetInputOwner([this](const plat::Message& m) {
      using K = plat::MsgKind;
      switch (m.kind) {
        case K::kKeyDown: OnKeyDown(m.code); return true;
        case K::kKeyUp:
          if (!TakesKeyUp()) return false;
          OnKeyUp(m.code);
          return true;
        case K::kSysKeyDown: OnSysKeyDown(m.code); return true;
        case K::kWheel: OnMouseWheel(m.param); return true;
        default: return false;
      }
    });
  }
  TakeOverPopup(m_startAtOldest != 0);
  return true;
}

void CLogWnd::Destroy() {
  if (!m_open) return;
  ReleasePopup();
  m_open = false;
}

void CLogWnd::TakeOverPopup(bool from_oldest) {
  BuildPages();
  m_currentPage = from_oldest ? 0 : m_lastPage;
  // Both reset so that the page is drawn afresh even when its number is the one shown last time,
  // since the lines behind it may have changed.
  m_lastRendered = -1;
  m_shownPage = -1;
  RenderPage(m_currentPage);
  if (m_popup) PaintIntoPopup();
}

void CLogWnd::ReleasePopup() {
  m_modal = 0;
  if (!m_popup) return;
  // Withdrawn before the redraw, so that the popup repaints without the log.
  m_popup->SetLogOwned(nullptr);
  m_popup->RedrawAll();
  if (CCursorSet* c = PopupCursors()) c->RestoreCursor();
  if (CPopupOverlayHost* host = m_popup->host()) {
    host->SetInputOwner(nullptr);
    host->SetPointerToMainWindow(false);
    host->SetFocus(nullptr);
  }
}

void CLogWnd::OnVScroll(int32_t code, int32_t position) {
  switch (code) {
    case kSbLineUp:
    case kSbPageUp:
      m_currentPage = std::max(0, m_currentPage - 1);
      break;
    case kSbLineDown:
    case kSbPageDown:
      // Going down from the last page closes the window; with a single page the first step down
      // does.
      if (m_currentPage + 1 > m_lastPage) {
        EndDrag(false);
        Post(Posted{Posted::kClose, 0});
        return;
      }
      ++m_currentPage;
      break;
    case kSbThumbPosition:
    case kSbThumbTrack:
      m_currentPage = std::clamp(position, 0, m_lastPage);
      break;
    default:
      break;
  }
  EndDrag(true);
  RenderPage(m_currentPage);
}

void CLogWnd::OnKeyDown(uint32_t key) {
  switch (key) {
    case plat::kVkMenu:
    case plat::kVkControl:
      EndDrag(true);
      break;
    case plat::kVkReturn:
      if (m_currentPage < m_lastPage) {
        ++m_currentPage;
        RenderPage(m_currentPage);
      } else {
        // On the last page the press is only noted; OnKeyUp posts the close when the key is
        // released.
        m_enterAtEnd = 1;
      }
      break;
    case plat::kVkPrior: Post(Posted{Posted::kVScroll, kSbPageUp}); break;
    case plat::kVkNext: Post(Posted{Posted::kVScroll, kSbPageDown}); break;
    case plat::kVkEnd:
      EndDrag(false);
      Post(Posted{Posted::kClose, 0});
      break;
    case plat::kVkHome:
      if (m_lastPage > 0) {
        m_currentPage = 0;
        RenderPage(0);
      }
      break;
    default:
      break;
  }
}

void CLogWnd::OnKeyUp(uint32_t key) {
  if (key == plat::kVkReturn && m_enterAtEnd) {
    EndDrag(false);
    Post(Posted{Posted::kClose, 0});
  }
}

void CLogWnd::OnSysKeyDown(uint32_t key) {
  if (key == plat::kVkMenu) EndDrag(true);
  if (key == plat::kVkF1 + 3) {  // F4
    EndDrag(false);
    Post(Posted{Posted::kCloseMain, 0});
  }
}

void CLogWnd::OnMouseWheel(int32_t delta) {
  // Only the sign counts, so a delta of 240 turns one page, just as 120 does.
  if (delta != 0) Post(Posted{Posted::kVScroll, delta > 0 ? kSbLineUp : kSbLineDown});
}

void CLogWnd::OnClose() {
  m_closing = 1;
  Destroy();
}

bool CLogWnd::DispatchPosted() {
  bool any = false;
  while (!m_posted.empty()) {
    // Taken off the queue before it is handled, since a handler may post more: scrolling down on
    // the last page posts a close, which this same loop carries out.
    const Posted p = m_posted.front();
    m_posted.pop_front();
    any = true;
    switch (p.kind) {
      case Posted::kClose: OnClose(); break;
      case Posted::kVScroll: OnVScroll(p.code, 0); break;
      case Posted::kCloseMain:
        if (EngineContext* ctx = EngineContext::Current())
          if (ctx->platform) ctx->platform->queue().Post(plat::Message{plat::MsgKind::kClose});
        break;
    }
  }
  return any;
}

}  // namespace engine
