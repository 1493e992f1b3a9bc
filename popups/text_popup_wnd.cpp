/*
 * Lays script text into a popup's back buffer and handles the click that leads on to the next
 * page. The skin and size give the text area, ShowText moves a pen through it, and NewPage puts
 * the background back and the pen at the top. The wait mark is drawn into the same back buffer, so
 * the pixels under it are saved and must be put back before the page changes. A press and its
 * release work as a pair through m_textState and m_clickCaptured. The log receives the text
 * separately from the drawing, with filler cells and page breaks of its own.
 */
#include "popups/text_popup_wnd.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/engine_context.h"
#include "engine/message_window_host.h"
#include "engine/text_helpers.h"
#include "engine/window_services.h"
#include "platform/fonts.h"
#include "popups/log_wnd.h"
#include "popups/popup_context.h"
#include "popups/popup_overlays.h"
#include "windows/cursor_set.h"

namespace engine {

namespace {

EngineContext* Context() { return EngineContext::Current(); }


constexpr int32_t kFrameTopMargin = kFrameEdge;
constexpr int32_t kFrameBottomInset = kFrameEdge;
// What stands for the cells of a line that was left before its end.
constexpr char kSeparator[] = "\x81\x40";  // a full-width space

bool IsLeadByte(uint8_t b) { return b > 0x80; }

}  // namespace

int32_t PagedCharWidth(const char* text, int32_t font_size, uint32_t language, bool fixed_pitch,
                       plat::Font* font) {
  if (!text) return font_size;
  if (language == 1) {
    if (fixed_pitch || !font) return font_size / 2;
    return font->TextExtent(std::string_view(text, 1));
  }
  // A lead byte right before the terminator counts as a single byte. At font size 16 a pair is 16
  // wide and a single byte 8.
  const int32_t bytes = IsLeadByte(static_cast<uint8_t>(text[0])) && text[1] != 0 ? 2 : 1;
  return font_size * bytes / 2;
}

plat::Rect PagedClearArea(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t language) {
  // English text may run into the margins: the whole area from the corner.
  if (language == 1) return plat::Rect{0, 0, right, bottom};
  return plat::Rect{left, top, right + 1, bottom};
}

CTextPopupWnd::CTextPopupWnd(CPopupOverlayHost* host, uint8_t kind, TextPopupForm form)
    : CItemPopupWnd(host), m_form(form), m_popupKind(kind) {
  m_waitMarkUnder.Create(kWaitMarkSize, kWaitMarkSize, 0);
  if (EngineContext* ctx = Context()) m_charDelay = ctx->settings.m_messageSpeed * 2;
}

// The line start stays too, so ClearPage goes on using the one that SetTextArea set last. A framed
// 96x60 window with margin 16 gets the area 16, 10, 80, 50.
void CTextPopupWnd::SetTextMargins() {
  const bool framed = CVNQWnd::m_kind == kSkinFrame;
  m_textLeft = m_textMargin;
  m_textTop = framed ? kFrameTopMargin : m_textMargin;
  m_textRight = m_width - m_textMargin;
  m_textBottom = m_height - (framed ? kFrameBottomInset : m_textMargin);
}

void CTextPopupWnd::SetTextArea() {
  const bool framed = CVNQWnd::m_kind == kSkinFrame;
  m_textLeft = m_textMargin;
  m_textTop = framed ? kFrameTopMargin : m_textMargin;
  const int32_t right_inset = m_textMargin;
  const int32_t bottom_inset = framed ? kFrameBottomInset : m_textMargin;
  // A window smaller than its margins gives an empty area, not an inverted one: width 20 with
  // margin 16 would put the right edge at 4, and it is raised to 16.
  m_textRight = std::max(m_textLeft, m_width - right_inset);
  m_textBottom = std::max(m_textTop, m_height - bottom_inset);
  m_lineStart = m_textLeft;
  m_cursorX = m_textLeft;
  m_cursorY = m_textTop;
}

// The base runs first because the margins come from the rounded size it stores. They are set again
// even when it fails, since m_width and m_height have changed by then.
bool CTextPopupWnd::Resize(int32_t width, int32_t height) {
  const bool ok = CVNQWnd::Resize(width, height);
  if (CVNQWnd::m_kind == kSkinFrame) {
    if (m_form == TextPopupForm::kPaged) SetTextMargins();
    else SetTextArea();
  }
  return ok;
}

void CTextPopupWnd::ClearPage() {
  m_cursorY = m_textTop;
  m_typingEnabled = 1;
  m_cursorX = m_lineStart;
  // The back buffer has to be restored before the redraw, which shows what the buffer holds.
  RestoreBackBuffer();
  const plat::Rect area = PagedClearArea(m_textLeft, m_textTop, m_textRight, m_textBottom, PopupLanguage());
  RedrawArea(area.left, area.top, area.right, area.bottom);
  m_columns = 0;
  m_logPending = 0;
  if (m_log && Context() && Context()->app.m_textLogEnabled) {
    m_log->Append("\n", m_fontHeight);
    m_log->MarkPageBreak();
  }
}

int32_t CTextPopupWnd::CharWidth(const char* text) const {
  EngineContext* ctx = Context();
  return PagedCharWidth(text, m_fontHeight, PopupLanguage(), ctx && ctx->app.m_fixedPitchMetrics, font());
}

void CTextPopupWnd::NewPage() {
  if (m_form == TextPopupForm::kPaged) {
    ClearPage();
    return;
  }
  m_cursorX = m_lineStart;
  m_cursorY = m_textTop;
  m_typingEnabled = 1;
  RestoreBackBuffer();
  if (PopupLanguage() == 1) RedrawArea(0, 0, m_textRight, m_textBottom);
  else RedrawArea(m_textLeft, m_textTop, m_textRight, m_textBottom);
  // Cleared before LogFlush, whose LogText call would otherwise write the filler cells of the page
  // just left.
  m_logPending = 0;
  if (Context() && Context()->app.m_textLogEnabled) LogFlush();
}

bool CTextPopupWnd::SetWaitMarkImage(const char* name) {
  m_waitMark.reset();
  m_waitMarkFrames = 0;
  IImageArchive* images = PopupImages();
  if (images && name) m_waitMark = images->LoadImage(name, false);
  if (!m_waitMark) return false;
  // The frames lie side by side: a picture 64 wide has 4. One narrower than 16 has none, and
  // DrawWaitMark then draws nothing.
  m_waitMarkFrames = m_waitMark->GetSize().x / kWaitMarkSize;
  return true;
}

void CTextPopupWnd::ClearWaitMark() {
  m_waitMark.reset();
  m_waitMarkFrames = 0;
}

void CTextPopupWnd::SetWaitMarkPosition(int32_t x, int32_t y, int32_t flag) {
  m_waitMarkX = x;
  m_waitMarkY = y;
  m_waitMarkFlag = static_cast<uint16_t>(flag);
}

// In a window 96 wide an x of 90 becomes 80. The inner max keeps the upper bound from falling
// below 0 in a window smaller than the mark, as std::clamp needs ordered bounds.
plat::Point CTextPopupWnd::WaitMarkPlace() const {
  return plat::Point{std::clamp(m_waitMarkX, 0, std::max(0, m_width - kWaitMarkSize)),
                     std::clamp(m_waitMarkY, 0, std::max(0, m_height - kWaitMarkSize))};
}

void CTextPopupWnd::DrawWaitMark(int32_t frame) {
  if (!m_visible || !m_waitMark || !m_backBuffer || m_waitMarkFrames <= 0) return;
  const plat::Point p = WaitMarkPlace();
  // A negative frame means the mark is not in the buffer, so the pixels beneath are saved.
  // Otherwise they are put back first, or the transparent parts of the new frame would show the
  // old one.
  if (m_waitMarkFrame < 0)
    m_waitMarkUnder.Blit(plat::Point{0, 0}, *m_backBuffer, plat::Rect{p.x, p.y, p.x + kWaitMarkSize, p.y + kWaitMarkSize});
  else
    m_backBuffer->Blit(p, m_waitMarkUnder, plat::Rect{0, 0, kWaitMarkSize, kWaitMarkSize});
  // The caller may count on without end: with 4 frames, 5 picks frame 1, at x 16 in the picture.
  m_waitMarkFrame = frame % m_waitMarkFrames;
  const int32_t sx = m_waitMarkFrame * kWaitMarkSize;
  m_backBuffer->DrawTransparent(p, *m_waitMark, plat::Rect{sx, 0, sx + kWaitMarkSize, kWaitMarkSize});
  RedrawArea(p.x, p.y, p.x + kWaitMarkSize, p.y + kWaitMarkSize);
}

void CTextPopupWnd::EraseWaitMark() {
  if (!m_visible || !m_waitMark || !m_backBuffer) return;
  const plat::Point p = WaitMarkPlace();
  m_backBuffer->Blit(p, m_waitMarkUnder, plat::Rect{0, 0, kWaitMarkSize, kWaitMarkSize});
  // Makes the next DrawWaitMark save the pixels beneath afresh.
  m_waitMarkFrame = -1;
  RedrawArea(p.x, p.y, p.x + kWaitMarkSize, p.y + kWaitMarkSize);
}

// The old block goes before the count is checked, so a refused count or a failed allocation leaves
// no slots at all. The count is stored last, and the new block starts zeroed.
bool CTextPopupWnd::SetStringSlots(int32_t n) {
  m_strings.reset();
  m_stringSlots = 0;
  if (n < 0 || n > kMaxStringSlots) return false;
  if (n == 0) return true;
  const size_t bytes = static_cast<size_t>(n) * kStringSlotBytes;
  m_strings.reset(new (std::nothrow) uint8_t[bytes]());
  if (!m_strings) return false;
  m_stringSlots = n;
  return true;
}

std::string CTextPopupWnd::ItemText(int32_t line) const {
  return ReadItemLine(m_strings.get(), ItemTextWidth(), line);
}

uint8_t CTextPopupWnd::ItemTextByte(int32_t line) const {
  return line >= 0 && line < kItemTextLines ? m_itemBytes[static_cast<size_t>(line)] : 0;
}

// The line's byte is kept in a fixed array beside the block, so it is stored even when there are
// no string slots.
void CTextPopupWnd::WriteItemText(int32_t line, std::string_view text, uint8_t byte) {
  if (line < 0 || line >= kItemTextLines) return;
  m_itemBytes[static_cast<size_t>(line)] = byte;
  WriteItemLine(m_strings.get(), ItemTextWidth(), line, text);
}

void CTextPopupWnd::LogText(const char* text) {
  if (!Context() || !Context()->app.m_textLogEnabled || !m_log) return;
  // Filler owed from a line left early goes out ahead of the new text, and the flag is dropped so
  // that it is written once.
  if (m_logPending == 1) {
    m_logPending = 0;
    LogPendingLines();
  }
  m_log->Append(text ? text : "", m_fontHeight);
}

void CTextPopupWnd::LogFlush() {
  // Empty text still makes LogText write the pending filler, which must come before the page
  // break.
  LogText("");
  m_logPending = 0;
  LogClearPending();
}

void CTextPopupWnd::LogClearPending() {
  if (m_log) m_log->MarkPageBreak();
}

void CTextPopupWnd::LogPendingLines() {
  if (!m_log) return;
  // A step of at least 1 keeps the loop moving with a tiny font. From line start 16 to right edge
  // 80 at step 16 it appends 4 cells.
  const int32_t step = std::max(1, MeasureChar(kSeparator));
  for (int32_t x = m_lineStart; x < m_textRight; x += step) m_log->Append(kSeparator, m_fontHeight);
}

int32_t CTextPopupWnd::MeasureChar(const char* text) const {
  if (!text || !*text) return 0;
  if (m_form == TextPopupForm::kPaged) return CharWidth(text);
  const int32_t n = GetSjisCharByteCount(text);
  if (PopupLanguage() == 1 && font()) return font()->TextExtent(std::string_view(text, static_cast<size_t>(n)));
  // The height is halved first: 15 gives 7 for a space and 14 for other characters.
  return m_fontHeight / 2 * (text[0] == ' ' ? 1 : 2);
}

void CTextPopupWnd::ShowText(const char* text) {
  if (!text || !m_backBuffer) return;
  const int32_t line_height = m_fontHeight + 4;
  const uint32_t color = MakeColorRef(m_textColor[0], m_textColor[1], m_textColor[2]);
  for (const char* p = text; *p;) {
    const int32_t n = GetSjisCharByteCount(p);
    if (*p == '\n') {
      m_cursorX = m_lineStart;
      m_cursorY += line_height;
      p += n;
      continue;
    }
    const int32_t advance = MeasureChar(p);
    if (m_cursorX + advance > m_textRight) {
      m_cursorX = m_lineStart;
      m_cursorY += line_height;
    }
    // With font height 16, top 10 and bottom 50, lines start at 10 and 30; a third at 50 would end
    // at 66, so drawing stops there. LogText below still gets the whole text.
    if (m_cursorY + m_fontHeight > m_textBottom) break;  // the page is full
    char one[3] = {p[0], n == 2 ? p[1] : '\0', '\0'};
    m_backBuffer->DrawString(m_cursorX, m_cursorY, color, 0, font(), m_fontHeight, one, true);
    m_cursorX += advance;
    p += n;
  }
  LogText(text);
  RedrawArea(m_textLeft, m_textTop, m_textRight, m_textBottom);
}

// A return of 0 leaves the focus alone, while 1 makes OnLButtonDown give it back. In the click
// wait the press only takes the capture, and the release does the work; while typing, the press
// ends the pacing.
int32_t CTextPopupWnd::OnItemButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (m_mode == 2) return CItemPopupWnd::OnItemButtonDown(flags, x, y);
  if (m_textState == 2) {
    m_clickCaptured = 1;
    if (host()) host()->SetCapture(this);
    return 0;
  }
  if (m_textState == 1) {
    m_typingEnabled = 0;
    EngineContext* ctx = Context();
    IMessageWindowHost* mh = ctx ? ctx->windows.message_host : nullptr;
    if (mh && mh->IsVoicePlaying()) m_voiceContinue = 0;
    return 1;
  }
  if (host()) host()->parent().CancelMediaWait();
  return 1;
}

void CTextPopupWnd::OnItemButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (m_mode == 2) {
    CItemPopupWnd::OnItemButtonUp(flags, x, y);
    return;
  }
  if (m_clickCaptured) {
    const plat::Point screen{x, y};
    if (WindowRect().Contains(screen) || plat::kScreenRect.Contains(screen)) {
      // Comes before NewPage, or the saved pixels would be drawn over the fresh page. The frame is
      // reset again below because EraseWaitMark returns early when hidden or without a mark.
      EraseWaitMark();
      m_waitMarkFrame = -1;
      m_textState = 1;
      m_typingEnabled = 1;
      // With bottom 50 and font height 16 the limit is 32: a pen at 30 stays on the page, one at
      // 50 starts a new one.
      if (m_cursorY >= m_textBottom - (m_fontHeight + 2)) NewPage();
      if (CCursorSet* c = PopupCursors()) c->ClearOverrideCursor();
      if (host()) host()->parent().CancelMediaWait();
    }
  }
  m_clickCaptured = 0;
  if (host()) host()->ReleaseCapture(this);
}

void CTextPopupWnd::OnItemMouseMove(uint32_t flags, int32_t x, int32_t y) {
  if (m_mode == 2) {
    CItemPopupWnd::OnItemMouseMove(flags, x, y);
    return;
  }
  if (flags & kMkLButton) return;
  if (CCursorSet* c = PopupCursors()) {
    if (m_draggable && HitFrame(x, y)) c->ShowCursorNow(2);
    else c->RestoreCursor();
  }
}

}  // namespace engine
