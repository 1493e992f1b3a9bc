/*
 * Feeds shown text into a ring of log lines and draws a logged message back as one page. Append
 * and EndMessage fill m_ring as the window types: EndMessage only arms a mark, and the next line
 * started carries it as a message start. DrawPage walks from such a mark to the next one, splits
 * each line into runs and draws them with fonts cached by RunFont. Ring positions become target
 * positions relative to the page's first entry.
 */
#include "branch2/windows/message_log_layer.h"

#include "engine/text_helpers.h"
#include "windows/panel_text.h"

namespace branch2 {

CMessageLogLayer::CMessageLogLayer(IPanelSurfaces* surfaces) : CMessageFrameLayer(surfaces) {
  m_ring.m_currentPage = -1;
  // Messages are marked at their end, for the one after: the first message
  // of a fresh or emptied log is marked here, or it would never be a page.
  m_ring.m_messageStartPending = 1;
}

CMessageLogLayer::~CMessageLogLayer() = default;

void CMessageLogLayer::Append(std::string_view text, int32_t font_height, uint8_t italic, int32_t face,
                              uint8_t speaker, const char* voice_name) {
  // AppendLog gets a C string, so the view is copied to gain a terminator and cut at its first
  // zero byte; without one, npos keeps the whole text.
  const std::string piece(text.substr(0, text.find('\0')));
  m_ring.AppendLog(piece.c_str(), font_height, italic, face, speaker, voice_name);
}

void CMessageLogLayer::EndMessage() { m_ring.BeginMessage(); }

void CMessageLogLayer::ClearLog() {
  m_ring.ClearLog();
  m_ring.m_messageStartPending = 1;
}

int32_t CMessageLogLayer::SetCurrentPage(int32_t page) {
  const int32_t previous = m_ring.m_currentPage;
  m_ring.m_currentPage = page;
  return previous;
}

plat::Font* CMessageLogLayer::RunFont(int32_t height, bool italic) {
  std::unique_ptr<plat::Font>& f = m_runFonts[{height, italic}];
  // A font that could not be made leaves an empty entry, so the next call for it tries again.
  if (!f) f = engine::CreatePanelFont(height, m_bold != 0, italic);
  return f.get();
}

bool CMessageLogLayer::DrawPage(int32_t page, int32_t x, int32_t y, CAlphaSurface* target,
                                const CLogPageStyle& style, plat::Rect* bounds) {
  CLogPageEntry head;
  if (!target || !m_ring.GetLine(page, head)) return false;
  plat::Rect drawn;
  auto note = [&](int32_t at_x, int32_t at_y, int32_t width, int32_t height) {
    if (width > 0) drawn = drawn.Union(plat::Rect{at_x, at_y, at_x + width, at_y + height});
  };
  int32_t top = y;
  if (head.face > 0 && head.face < kStringSlots) {
    if (const char* name = WindowString(head.face)) {
      plat::Font* font = RunFont(head.size, false);
      target->DrawStringPlain(x + 1, y + 1, style.nameShadow, font, head.size, name, false);
      // The extra pixel in width and height covers the shadow drawn one pixel right and down.
      note(x, y, target->DrawStringPlain(x, y, style.colour, font, head.size, name, false) + 1, head.size + 1);
      top = y + head.size + style.nameGap;
    }
  }
  // The page's entries: from its message start to the next one.
  const engine::CTextLogRing& ring = m_ring;
  const int32_t first = ring.PageLine(page);
  const int32_t end = engine::CTextLogRing::Next(ring.m_writeIndex);
  for (int32_t i = first; i != end; i = engine::CTextLogRing::Next(i)) {
    const engine::CTextLogLine& line = ring.m_lines[static_cast<size_t>(i)];
    // The first entry is itself a message start and must not end its own page.
    if (i != first && line.IsMessageStart()) break;
    int32_t cx = x;
    // With top 28, head.y 140 and line.y 160 the line is drawn at 48.
    const int32_t ly = top + line.y - head.y;
    for (const engine::LogRun& run : engine::SplitLogRuns(line.text, line.size)) {
      const int32_t height = run.size > 0 ? run.size : 1;
      const int32_t width =
          target->DrawStringPlain(cx, ly, style.colour, RunFont(height, run.styled), height, run.text.c_str(), false);
      note(cx, ly, width, height);
      cx += width;
    }
  }
  if (bounds) *bounds = drawn;
  return true;
}

void CMessageLogLayer::SetLogArea(const plat::Rect& area, uint8_t set) {
  m_logArea = area;
  m_logAreaSet = set;
}

void CMessageLogLayer::SetDefaultLogArea(const plat::Rect& area) {
  if (!m_logAreaSet) m_logArea = area;
}

void CMessageLogLayer::SetLogSpacing(int32_t a, int32_t b) {
  m_logSpacingA = a;
  m_logSpacingB = b;
}

}  // namespace branch2
