// TRENK2's in-window history view: the backlog ring laid out in pages (one
// per message, a page start at every message start), each page drawn entry
// by entry in the fonts of its tags on a work surface the window shows in
// place of its text, with the page number and count in its corner.
#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "platform/keys.h"
#include "popups/log_wnd.h"
#include "windows/cursor_set.h"
#include "windows/message_window_links.h"
#include "windows/message_frame_layer.h"
#include "windows/panel_text.h"
#include "games/trenk2/windows/message_layers.h"

namespace trenk2 {

namespace {

constexpr int32_t kFirstTop = 4;
constexpr int32_t kPageStep = 36;
constexpr int32_t kEntryGap = 4;
constexpr int32_t kCursorBase = 14;

// The alpha plane is separate memory that Fill is not relied on to reset, so it is zeroed here; a
// surface without one gets just the black fill.
void Clear(engine::CSurface& s) {
  s.Fill(0, 0, 0);
  if (s.m_alphaPlane)
    std::memset(s.m_alphaPlane, 0, static_cast<size_t>(s.m_alphaWidth) * static_cast<size_t>(s.m_alphaHeight));
}

}  // namespace

// Rebuilds the pages, the entries' y values and the list of size and style pairs in one walk from
// the oldest entry. It returns the page count, 0 when there is no finished message to show. The y
// values run on through the whole backlog, and DrawHistoryPage subtracts its first entry's y.
int32_t CMessageLogLayer::LayoutHistory() {
  m_historyPages.clear();
  m_historySizes.clear();
  m_historyPageEnd = 0;
  if (!HasRing()) return 0;
  std::vector<int32_t> starts;
  int32_t top = kFirstTop;
  const engine::CLogTextSize plain{kFontHeight, 0};
  for (int32_t k = 0, i = m_oldestIndex, lines = LineCount(); k < lines; ++k, i = Next(i)) {
    engine::CTextLogLine& line = Line(i);
    // The oldest entry begins a page even when its message's start was
    // dropped from the ring.
    if (line.IsMessageStart() || k == 0) {
      starts.push_back(i);
      // With a first entry 20 high, top goes from 4 to 40 for that entry and to 64 after it; a
      // message starting there is placed at 100.
      top += kPageStep;
    }
    line.y = top;
    top += line.height + kEntryGap;
    for (size_t at = 0; at < line.text.size(); ++at) {
      if (!engine::LogTagAt(line.text, at)) continue;
      // The tag's second and third bytes are the decimal size and its fourth the style, where '0'
      // is plain: the digits 2, 4 and 1 give size 24, styled.
      const engine::CLogTextSize pair{(line.text[at + 1] - '0') * 10 + (line.text[at + 2] - '0'),
                                      static_cast<uint8_t>(line.text[at + 3] != '0' ? 1 : 0)};
      // The pairs keep the order in which they are first met, because HistoryFont finds a font by
      // its pair's index.
      if (!(pair == plain) && m_historySizes.size() < static_cast<size_t>(kHistoryFonts) &&
          std::find(m_historySizes.begin(), m_historySizes.end(), pair) == m_historySizes.end())
        m_historySizes.push_back(pair);
      // The loop's own ++at takes the last byte, so the scan goes on right behind the tag.
      at += engine::CTextLogRing::kTagBytes - 1;
    }
  }
  // The newest start is the message being written: the pages end before it
  // and reach back over the newest 99 messages.
  if (starts.size() < 2) return 0;
  // Five starts give four pages, with the fifth start as m_historyPageEnd; when there are more
  // than kMaxPages, the oldest starts are left out.
  const size_t count = std::min(starts.size() - 1, static_cast<size_t>(kMaxPages));
  m_historyPages.assign(starts.end() - 1 - static_cast<std::ptrdiff_t>(count), starts.end() - 1);
  m_historyPageEnd = starts.back();
  return HistoryPageCount();
}

// The range is half open and in ring indices, so end can be smaller than first once the ring has
// wrapped. A page number out of range gives -1 for both.
void CMessageLogLayer::HistoryPageRange(int32_t n, int32_t& first, int32_t& end) const {
  first = end = -1;
  if (n < 0 || n >= HistoryPageCount()) return;
  first = m_historyPages[static_cast<size_t>(n)];
  end = n + 1 < HistoryPageCount() ? m_historyPages[static_cast<size_t>(n + 1)] : m_historyPageEnd;
}

// The sizes and fonts are parallel lists. A font that could not be made keeps its null slot, so
// the later indices still match, and its text falls back to the text font.
plat::Font* CMessageLogLayer::HistoryFont(int32_t size, bool bold) const {
  const engine::CLogTextSize pair{size, static_cast<uint8_t>(bold ? 1 : 0)};
  for (size_t k = 0; k < m_historySizes.size() && k < m_historyFonts.size(); ++k)
    if (m_historySizes[k] == pair && m_historyFonts[k]) return m_historyFonts[k].get();
  // The plain pair and a pair past the 32 slots draw in the text font.
  return m_font.get();
}

// The steps that can refuse the opening come before the text surface is moved, so a false return
// leaves the window showing its text.
bool CMessageLogLayer::OpenHistory(int32_t page) {
  if (m_historyOpen || !m_configured || !m_textSurface) return false;
  const int32_t count = LayoutHistory();
  if (count < 1) return false;
  std::unique_ptr<engine::CSurface> shown = engine::MakeTextSurface(m_width, m_height);
  std::unique_ptr<engine::CSurface> spare = engine::MakeTextSurface(m_width, m_height);
  if (!shown || !spare) return false;
  Clear(*shown);
  Clear(*spare);
  // One font a pair, made once per opening (weight 900, as the text font).
  m_historyFonts.clear();
  for (const engine::CLogTextSize& pair : m_historySizes)
    m_historyFonts.push_back(engine::CreatePanelFont(pair.size, true, false));
  m_historyPageFont = engine::CreatePanelFont(m_history.page_size, true, false);
  // The window shows the page surface in its text's place; the text waits
  // in the first slot until the view closes.
  m_historySurfaces[0] = std::move(m_textSurface);
  m_textSurface = std::move(shown);
  m_historySurfaces[1] = std::move(spare);
  m_historyOpen = 1;
  m_historyAtEnd = 0;
  // A page out of range, such as -1, opens the newest one: with four pages that is page 3.
  m_historyPage = page < 0 || page >= count ? count - 1 : page;
  if (engine::CCursorSet* c = engine::window_links::Cursors()) {
    m_historyCursor = c->GetCurrentSlot() - kCursorBase;
    c->ShowCursorNow(m_historyCursor);
  }
  // Drawing needs m_historyOpen, the page surface and the fonts, so it comes after all of them are
  // set.
  DrawHistoryPage();
  Present(plat::Rect{0, 0, m_width, m_height});
  return true;
}

void CMessageLogLayer::CloseHistory() {
  if (!m_historyOpen) return;
  m_historyOpen = 0;
  // Moving the waiting text surface back also frees the page surface that stood in its place.
  m_textSurface = std::move(m_historySurfaces[0]);
  m_historySurfaces[0].reset();
  m_historySurfaces[1].reset();
  m_historyFonts.clear();
  m_historyPageFont.reset();
  if (engine::CCursorSet* c = engine::window_links::Cursors()) c->RestoreCursor();
  Present(plat::Rect{0, 0, m_width, m_height});
}

void CMessageLogLayer::DrawHistoryPage() {
  if (!m_historyOpen || !m_textSurface) return;
  engine::CSurface& s = *m_textSurface;
  // The spare surface stays blank after the opening and serves to wipe the previous page, which
  // would otherwise show through between the new lines.
  if (m_historySurfaces[1])
    s.Blit(plat::Point{0, 0}, *m_historySurfaces[1], plat::Rect{0, 0, m_width, m_height});
  if (s.m_alphaPlane)
    std::memset(s.m_alphaPlane, 0, static_cast<size_t>(s.m_alphaWidth) * static_cast<size_t>(s.m_alphaHeight));
  int32_t first = -1, end = -1;
  HistoryPageRange(m_historyPage, first, end);
  if (first < 0) return;
  const int32_t base = Line(first).y;
  // The page ends at the next page's start, at the window's bottom, at the entry being written or
  // after kLines entries, whichever comes first. A message taller than the window is therefore cut
  // off and does not flow onto another page.
  for (int32_t i = first, k = 0; k < kLines; i = Next(i), ++k) {
    if (k > 0 && i == end) break;
    const engine::CTextLogLine& line = Line(i);
    const int32_t y = kInset + (line.y - base);
    if (y >= m_height) break;
    int32_t x = kHistoryLeft;
    for (const engine::LogRun& run : engine::SplitLogRuns(line.text, kFontHeight)) {
      plat::Font* font = HistoryFont(run.size, run.styled);
      if (!font) continue;
      // A run that fell back to the text font is drawn with that font's cell height, since
      // run.size belongs to the font that is missing.
      const int32_t cell = font == m_font.get() ? kFontHeight : run.size;
      x += s.DrawStringAlpha(x, y, m_history.text, m_history.text_shadow, font, cell, run.text.c_str(), true);
    }
    if (i == m_writeIndex) break;
  }
  if (m_history.show_page && m_historyPageFont) {
    const std::string label = engine::CLogWnd::FormatPageIndicator(
        m_historyPage + 1, HistoryPageCount(), static_cast<uint32_t>(engine::Ctx().language), true);
    s.DrawStringAlpha(m_history.page_x, m_history.page_y, m_history.page, m_history.page_shadow,
                      m_historyPageFont.get(), m_history.page_size, label.c_str(), true);
  }
}

// A false return on the last page sets m_historyAtEnd and leaves the page as it is; HistoryKey
// takes it as the sign to close for Return and Down, but ignores it for Page Down.
bool CMessageLogLayer::HistoryPageForward() {
  if (!m_historyOpen) return false;
  if (m_historyPage + 1 >= HistoryPageCount()) {
    m_historyAtEnd = 1;
    return false;
  }
  ++m_historyPage;
  DrawHistoryPage();
  Present(plat::Rect{0, 0, m_width, m_height});
  return true;
}

// A step back clears the end mark, while a call on the first page returns before touching it or
// repainting.
bool CMessageLogLayer::HistoryPageBack() {
  if (!m_historyOpen || m_historyPage <= 0) return false;
  --m_historyPage;
  m_historyAtEnd = 0;
  DrawHistoryPage();
  Present(plat::Rect{0, 0, m_width, m_height});
  return true;
}

bool CMessageLogLayer::HistoryFirstPage() {
  if (!m_historyOpen || m_historyPage == 0) return false;
  m_historyPage = 0;
  m_historyAtEnd = 0;
  DrawHistoryPage();
  Present(plat::Rect{0, 0, m_width, m_height});
  return true;
}

// An entry that already holds bytes is ended with a newline first, so the new message does not
// continue on the old one's line.
void CMessageLogLayer::StartBacklogMessage() {
  if (m_lineBytes > 0) AppendLog("\n", kFontHeight, 0, 0, 0, nullptr);
  BeginMessage();
}

// The result tells whether the view is open after the key. Keys without a meaning here return true
// too, so they count as taken while the history is shown.
bool CMessageLogLayer::HistoryKey(uint32_t key) {
  if (!m_historyOpen) return false;
  switch (key) {
    case plat::kVkReturn:
    case plat::kVkDown:
      if (!HistoryPageForward()) {
        CloseHistory();
        return false;
      }
      return true;
    case plat::kVkNext: HistoryPageForward(); return true;
    case plat::kVkUp:
    case plat::kVkPrior: HistoryPageBack(); return true;
    case plat::kVkHome: HistoryFirstPage(); return true;
    case plat::kVkEscape:
    case plat::kVkEnd: CloseHistory(); return false;
    default: return true;
  }
}

}  // namespace trenk2
