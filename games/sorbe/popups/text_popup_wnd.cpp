/*
 * Types a block of coded text into the popup tick by tick and lets the same window switch between
 * text and item selection. StartText takes the block, and Tick runs TypeStep, which alternates
 * between ReadCode for control codes and TypeRun for characters. A full page or a wait code moves
 * the state to the click wait, which a click, Shift or LeaveClickWait ends. The block is read
 * through a plain pointer, so it must stay valid until the text ends or is cancelled. Typed text
 * also goes to the log when the host has logging on.
 */
#include "games/sorbe/popups/text_popup_wnd.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/engine_context.h"
#include "engine/expansion_table.h"
#include "games/sorbe/graphics/sprite_animations.h"
#include "graphics/surface.h"
#include "platform/fonts.h"
#include "popups/log_wnd.h"
#include "popups/popup_context.h"
#include "popups/popup_overlays.h"
#include "popups/text_popup_wnd.h"
#include "windows/cursor_set.h"
#include "windows/message_text.h"
#include "windows/typing_rules.h"

namespace sorbe {

namespace {

// Wider than the backlog's lead byte test: every byte above 0x80 may start a pair here.
bool IsLead(uint8_t b) { return b > 0x80; }

}  // namespace

CTextPopupWnd::CTextPopupWnd(engine::CPopupOverlayHost* host) : CItemPopupWnd(host) {
  // Holds the piece of the back buffer that the wait icon covers, so the icon can be taken off
  // without redrawing the text.
  m_iconUnder = std::make_unique<engine::CSurface>();
  m_iconUnder->Create(kIconSize, kIconSize, 0);
  if (engine::EngineContext* ctx = engine::EngineContext::Current()) m_typingDelay = ctx->settings.m_messageSpeed;
}

CTextPopupWnd::~CTextPopupWnd() = default;

// ---- Modes ----------------------------------------------------------------------

void CTextPopupWnd::SetTextMargins() {
  const bool framed = m_kind == engine::kSkinFrame;
  m_textLeft = kTextMargin;
  m_textTop = framed ? kFramedTopMargin : kTextMargin;
  m_textRight = m_width - kTextMargin;
  m_textBottom = m_height - (framed ? kFramedTopMargin : kTextMargin);
}

bool CTextPopupWnd::EnterTextMode() {
  // Read before Show, so only a window that was already on the screen is restored and redrawn
  // below.
  const bool was_visible = m_shown && m_visible;
  // m_modeBits holds each mode that is open, bit 0 text and bit 1 selection, while m_mode is the
  // one now in charge. A selection entered over text leaves bits 3 and mode 2.
  m_modeBits |= 1;
  m_mode = 1;
  // Must come before the pen is placed, as m_penY starts at the m_textTop set here.
  SetTextMargins();
  m_penX = kTextMargin;
  m_penY = m_textTop;
  m_lineStart = kTextMargin;
  const bool shown = Show(true);
  if (was_visible) {
    RestoreBackBuffer();
    RedrawAll();
  }
  return shown;
}

bool CTextPopupWnd::EnterSelectionMode(int32_t count, uint8_t flags) {
  const bool was_visible = m_shown && m_visible;
  m_modeBits |= 2;
  m_mode = 2;
  const bool shown = BeginSelection(count, flags);
  // A window already on the screen shows its items at once, not only
  // where the pointer lights one up.
  if (shown && was_visible) RedrawAll();
  return shown;
}

bool CTextPopupWnd::LeaveCurrentMode() {
  if (m_mode == 0) {
    m_modeBits = 0;
    return false;
  }
  // Only the current mode's bit goes. From bits 3 and mode 2 the bits become 1 and the text mode
  // takes over again; with no bit left the window is hidden.
  m_modeBits &= static_cast<uint8_t>(m_mode == 1 ? ~1u : ~2u);
  if (m_mode == 1 && (m_modeBits & 2)) {
    m_mode = 2;
    RedrawItems();
    RedrawAll();
  } else if (m_mode == 2 && (m_modeBits & 1)) {
    m_mode = 1;
    // Without items the redrawn window is plain text again.
    m_itemCount = 0;
    RestoreBackBuffer();
    RedrawAll();
  } else {
    m_mode = 0;
    m_modeBits = 0;
    // A hidden window keeps no text to go on with: the block it pointed
    // into may be gone when it is shown again.
    CancelWait();
    m_iconDrawn = 0;
    Hide();
  }
  return true;
}

void CTextPopupWnd::EndSelection() {
  // When text is in charge, a selection waiting beneath it is dropped without touching the window.
  if (m_mode == 2) LeaveCurrentMode();
  else m_modeBits &= static_cast<uint8_t>(~2u);
}

bool CTextPopupWnd::Resize(int32_t width, int32_t height) {
  const bool ok = CItemPopupWnd::Resize(width, height);
  if (m_kind == engine::kSkinFrame) SetTextMargins();
  return ok;
}

// ---- Typing ---------------------------------------------------------------------

void CTextPopupWnd::StartText(const uint8_t* text, int32_t length) {
  m_clickWaits = 1;
  if (!m_shown) {
    // A hidden window types nothing, so the host's wait is ended at once; otherwise the script
    // would wait for a text that never runs.
    if (m_textHost) m_textHost->EndWait();
    return;
  }
  m_delayCounter = 0;
  m_text = text;
  // A null or empty block still enters the typing state, and the first step then ends it through
  // EndText, so the host is told as usual.
  m_remaining = text ? std::max(length, 0) : 0;
  m_paced = 1;
  m_subState = kReadingCodes;
  m_state = kTyping;
}

void CTextPopupWnd::Tick() {
  // A hidden or dragged window stands still and goes on later from the same byte.
  if (!m_shown || m_dragging || !m_visible) return;
  if (m_state == kTyping) TypeStep();
  else if (m_state == kClickWait) ClickWaitTick();
}

bool CTextPopupWnd::SkipRuns() {
  return m_textHost && (m_textHost->IsSkipping() || m_textHost->CanSkipMessage());
}

bool CTextPopupWnd::ClickWaitPassed() {
  // A held Shift passes click waits but does not speed up typing, which is why SkipRuns leaves it
  // out.
  return m_textHost && (m_textHost->IsSkipping() || m_textHost->ShiftHeld() || m_textHost->CanSkipMessage());
}

void CTextPopupWnd::TypeStep() {
  if (m_delayCounter > 0) {
    --m_delayCounter;
    return;
  }
  // With a delay of 3, a step is followed by three ticks that only count down, and the fourth
  // types again.
  m_delayCounter = SkipRuns() ? 0 : m_typingDelay;
  // Shared by all runs of this step, so a code between two runs does not earn a further character
  // in the same tick.
  bool wrote = false;
  while (m_state == kTyping) {
    if (m_subState == kReadingCodes) {
      if (m_remaining <= 0) {
        EndText();
        return;
      }
      if (!ReadCode()) return;
    } else if (!TypeRun(wrote)) {
      return;
    }
  }
}

bool CTextPopupWnd::TakeOperands(int32_t n, uint8_t* out) {
  // All operands are taken or none, so `out` is complete whenever this returns true. `out` must
  // hold n bytes.
  if (m_remaining < n) {
    // The block ends inside the operands: the text ends so the script goes on.
    m_remaining = 0;
    EndText();
    return false;
  }
  for (int32_t i = 0; i < n; ++i) out[i] = m_text[i];
  m_text += n;
  m_remaining -= n;
  return true;
}

bool CTextPopupWnd::ReadCode() {
  // The caller has checked that a byte remains. False ends the step, because the text ended, a
  // click is awaited or the page was full; true lets TypeStep go on.
  const uint8_t c = *m_text++;
  --m_remaining;
  uint8_t op[4] = {};
  switch (c) {
    case 0x00:
      // Ends the indent InsertName left. The pen moves back only if nothing has been written on
      // the line yet.
      if (m_penX == m_lineStart) m_penX = m_textLeft;
      m_lineStart = m_textLeft;
      if (m_textHost && m_textHost->LogEnabled()) m_logIndent = 0;
      break;
    case 0x01:
      if (!TakeOperands(4, op)) return false;
      SetColor(op[0], op[1], op[2], op[3]);
      break;
    case 0x02:
      // The code is already consumed here, so typing resumes with the byte after it once the wait
      // ends.
      if (m_clickWaits && !ClickWaitPassed()) {
        EnterClickWait();
        return false;
      }
      break;
    case 0x03: ClearPage(); break;
    case 0x04:
      if (!TakeOperands(1, op)) return false;
      InsertName(op[0]);
      break;
    case 0x05:
      // Leaving may hide the window and set the state idle through CancelWait, which does not tell
      // the host; EndText does that afterwards.
      if (m_mode == 1) LeaveCurrentMode();
      EndText();
      return false;
    case 0x06:
      if (NewLine() == 1) return false;
      break;
    // The operand has no effect, but it must be taken or it would be read as the next code.
    case 0x07:
    case 0x08:
      if (!TakeOperands(1, op)) return false;
      break;
    case 0x09: {
      if (!TakeOperands(1, op)) return false;
      char line[kInsertBytes];
      GetItemText(op[0], line, sizeof line);
      Insert(line);
      break;
    }
    case 0x0A: {
      if (!TakeOperands(4, op)) return false;
      // Low byte first: operands 0x2C and 0x01 name variable 300.
      const int32_t variable = op[0] | op[1] << 8;
      const int32_t value = m_textHost ? m_textHost->GetVariable(variable) : 0;
      Insert(engine::FullWidthNumber(value, op[2], op[3]));
      break;
    }
    case 0x0B:
    case 0x0C:
    case 0x10: {
      // Taken before the host is asked, so the codes after it stay in step even when there are no
      // sprites.
      if (!TakeOperands(2, op)) return false;
      ISpriteAnimations* sprites = m_textHost ? m_textHost->Sprites() : nullptr;
      if (!sprites) break;
      if (c == 0x0B) sprites->Play(op[0], op[1]);
      else if (c == 0x0C) sprites->Stop(0, op[0], op[1]);
      else sprites->Resume(op[0], op[1]);
      break;
    }
    // From here bytes are characters, up to a zero byte or the end of the block.
    case 0xFF: m_subState = kLiteral; break;
    default: break;
  }
  return true;
}

void CTextPopupWnd::Insert(std::string_view text) {
  // At most 255 bytes and the zero fit the insertion buffer.
  const size_t n = std::min(text.size(), static_cast<size_t>(kInsertBytes - 1));
  // Copied, because the run may be typed over several ticks, long after the caller's own buffer is
  // gone. The block keeps its place and goes on when the insertion is used up.
  std::memcpy(m_insert.data(), text.data(), n);
  m_insert[n] = '\0';
  m_insertPos = 0;
  m_subState = kInserted;
}

bool CTextPopupWnd::TypeRun(bool& wrote) {
  const uint32_t language = engine::PopupLanguage();
  engine::TypingSkipQueries skip;
  if (m_textHost) {
    skip.is_skipping = [this] { return m_textHost->IsSkipping(); };
    skip.can_skip_message = [this] { return m_textHost->CanSkipMessage(); };
    skip.ctrl_held = [this] { return m_textHost->CtrlHeld(); };
  }
  const engine::TypingSkipQueries* queries = m_textHost ? &skip : nullptr;
  // The first character of a step is typed whatever the delay; further ones follow only while no
  // delay applies. True is returned when the run is used up, false when the step is over.
  while (!wrote || !engine::DelayApplies(m_typingDelay, m_paced != 0, queries)) {
    if (m_state != kTyping) return false;
    char ch[3] = {};
    int32_t take = 0;  // bytes the character takes off its source
    bool space = false;
    if (m_subState == kLiteral) {
      // The closing zero is consumed so that it is not taken for code 0x00; at the end of the
      // block there is nothing to consume.
      if (m_remaining <= 0 || m_text[0] == 0) {
        if (m_remaining > 0) {
          ++m_text;
          --m_remaining;
        }
        m_subState = kReadingCodes;
        return true;
      }
      const uint8_t b = m_text[0];
      if (IsLead(b)) {
        // Its next byte, unless the block or the run ends there.
        const bool pair = m_remaining >= 2 && m_text[1] != 0;
        ch[0] = static_cast<char>(b);
        ch[1] = pair ? static_cast<char>(m_text[1]) : '\0';
        take = pair ? 2 : 1;
      } else if (b == ' ') {
        ch[0] = ' ';
        take = 1;
        space = true;
      } else {
        // A one-byte character is replaced by its two-byte form from the table, or kept as it is
        // when the table has none.
        const char* full = engine::SecondBranchOneByteTable().Char(b);
        ch[0] = full ? full[0] : static_cast<char>(b);
        ch[1] = full ? full[1] : '\0';
        take = 1;
      }
    } else {
      const char* p = m_insert.data() + m_insertPos;
      if (m_insertPos >= kInsertBytes - 1 || *p == 0) {
        m_subState = kReadingCodes;
        return true;
      }
      const auto b = static_cast<uint8_t>(*p);
      if (language == 1) {
        if (b == ' ') {
          // Inserted English keeps its word gaps; a word that does not fit
          // drops its leading spaces and opens a new line.
          const int32_t w = CharWidth(p);
          // The pen test keeps a space at the line start from opening line after line.
          if (m_penX + w > m_textRight && m_penX != m_lineStart) {
            while (m_insert[static_cast<size_t>(m_insertPos)] == ' ') ++m_insertPos;
            if (NewLine() == 1) return false;
            continue;
          }
          // The gap only moves the pen; nothing is drawn or logged for it.
          m_penX += w;
          ++m_insertPos;
          continue;
        }
        // Only a word's first letter measures the whole word, so a word is never split once begun.
        // With the right edge at 200 and the pen at 170, a word 40 wide would reach 210 and goes
        // to a new line; at the line start it is typed however long it is.
        const bool word_start = m_insertPos == 0 || m_insert[static_cast<size_t>(m_insertPos - 1)] == ' ';
        if (word_start) {
          int32_t word = 0;
          for (const char* q = p; *q && *q != ' '; ++q) word += CharWidth(q);
          if (m_penX + word > m_textRight && m_penX != m_lineStart) {
            if (NewLine() == 1) return false;
            continue;
          }
        }
        ch[0] = static_cast<char>(b);
        take = 1;
      } else {
        const bool pair = IsLead(b) && p[1] != 0;
        ch[0] = static_cast<char>(b);
        ch[1] = pair ? p[1] : '\0';
        take = pair ? 2 : 1;
        space = b == ' ';
      }
    }
    // A character that passes the right edge opens a new line first, unless
    // it does not fit even at the line start: then it is drawn there.
    const bool english_insert = m_subState == kInserted && language == 1;
    if (!english_insert) {
      const int32_t width = CharWidth(ch);
      if (m_penX + width > m_textRight && m_penX != m_lineStart) {
        // The character has not been taken off its source yet, so it is typed first on the new
        // line or the new page.
        if (NewLine() == 1) return false;
        continue;
      }
    }
    if (m_subState == kLiteral) {
      m_text += take;
      m_remaining -= take;
    } else {
      m_insertPos += take;
    }
    // Such a space is consumed without moving the pen or setting `wrote`, so it costs no tick of
    // its own.
    if (space) continue;
    TypePiece(ch);
    wrote = true;
  }
  return false;
}

void CTextPopupWnd::TypePiece(std::string_view piece) {
  const std::string text(piece);
  m_columns += static_cast<uint32_t>(engine::CountTextColumns(text, engine::PopupLanguage()));
  LogText(text);
  // The pen moves by the width DrawText reports, not by the width the wrap test used.
  m_penX += DrawText(m_penX, m_penY + 2, text.c_str());
}

int32_t CTextPopupWnd::NewLine() {
  // Returns 0 when the line fits and 1 when the page is full, which ends the step. At font height
  // 20 and pen y 100 the new line stands at 124 and needs 124 + 20 + 2 = 146 below the bottom
  // margin's edge.
  m_penX = m_lineStart;
  m_penY += m_fontHeight + 4;
  if (m_penY + m_fontHeight + 2 < m_textBottom) {
    LogLineBreak();
    return 0;
  }
  // Before a wait the pen stays past the last line; EndClickWait recognises the full page by that.
  if (ClickWaitPassed()) ClearPage();
  else EnterClickWait();
  return 1;
}

void CTextPopupWnd::ClearPage() {
  m_penY = m_textTop;
  m_paced = 1;
  // The indent set by InsertName carries over to the new page.
  m_penX = m_lineStart;
  RestoreBackBuffer();
  // The restored buffer no longer holds the icon, so a later EraseWaitIcon must not put the old
  // square back.
  m_iconDrawn = 0;
  const plat::Rect area =
      engine::PagedClearArea(m_textLeft, m_textTop, m_textRight, m_textBottom, engine::PopupLanguage());
  RedrawArea(area.left, area.top, area.right, area.bottom);
  m_columns = 0;
  LogLineBreak();
  if (m_log && m_textHost && m_textHost->LogEnabled()) m_log->MarkPageBreak();
}

void CTextPopupWnd::InsertName(int32_t line) {
  // Without an item table there is no name, and the pen and indent stay as they are.
  if (!m_itemWidth) return;
  char name[kInsertBytes];
  GetItemText(line, name, sizeof name);
  m_columns += static_cast<uint32_t>(engine::CountTextColumns(name, engine::PopupLanguage()));
  LogText(name);
  // The name is drawn whole and at the left margin, wherever the pen stands.
  DrawText(m_textLeft, m_penY + 2, name);
  if (engine::PopupLanguage() == 1) m_penX = m_textLeft + MeasureText(name);
  else m_penX = m_textLeft + m_charWidth * m_itemWidth;
  if (m_fixedIndent != -1) m_penX = m_textLeft + m_fixedIndent;
  // Wrapped lines start beside the name until code 0x00 brings the line start back to the margin.
  m_lineStart = m_penX;
}

void CTextPopupWnd::LogText(std::string_view text) {
  if (!m_log || !m_textHost || !m_textHost->LogEnabled()) return;
  const std::string piece(text);
  m_log->Append(piece.c_str(), m_fontHeight);
}

void CTextPopupWnd::LogLineBreak() {
  if (!m_log || !m_textHost || !m_textHost->LogEnabled()) return;
  m_log->Append("\n", m_fontHeight);
  m_logIndent = 1;
}

void CTextPopupWnd::EndText() {
  // Set before the host is called, so that a text begun from within these calls would not have its
  // state overwritten.
  m_state = kIdle;
  if (m_textHost) {
    m_textHost->EndWait();
    m_textHost->TextEnded();
  }
}

int32_t CTextPopupWnd::CharWidth(const char* text) const {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return engine::PagedCharWidth(text, m_fontHeight, engine::PopupLanguage(), ctx && ctx->app.m_fixedPitchMetrics,
                                font());
}

// ---- Click wait and its icon ---------------------------------------------------------

// Only the wait icon's countdown can be slept through: typing, a held Shift
// and the icon's step each want their tick.
uint32_t CTextPopupWnd::IdleFrames() {
  // The result is how many ticks may be left out: 0 means the next tick is needed, kNoFrameWork
  // that none is. A countdown of 12 allows 12, since the icon steps on the tick that finds 0.
  m_idleFrames = 0;
  if (!m_shown || m_dragging || !m_visible || m_state == kIdle) return kNoFrameWork;
  if (m_state != kClickWait || (m_textHost && m_textHost->ShiftHeld())) return 0;
  if (!m_iconSheet || m_iconFrames == 0) return kNoFrameWork;
  m_idleFrames = m_iconCountdown;
  return m_idleFrames;
}

void CTextPopupWnd::SkipFrames(uint32_t n) {
  // Limited by the number last promised and by the countdown itself, so the 16-bit value cannot
  // wrap below 0.
  if (m_state == kClickWait && m_iconCountdown != kNoCountdown)
    m_iconCountdown = static_cast<uint16_t>(m_iconCountdown - std::min<uint32_t>({n, m_idleFrames, m_iconCountdown}));
  m_idleFrames = 0;
}

void CTextPopupWnd::EnterClickWait() {
  m_state = kClickWait;
  m_idleFrames = 0;
  m_iconCountdown = m_iconDelay;
  m_iconFrame = 0;
  DrawWaitIcon();
  const bool sound = m_textHost && m_textHost->IsWaitSoundPlaying();
  // The override cursor is left alone while the host's wait sound plays.
  if (engine::CCursorSet* cursors = engine::PopupCursors(); cursors && !sound) cursors->SetOverrideCursor(0);
}

void CTextPopupWnd::ClickWaitTick() {
  if (m_textHost && m_textHost->ShiftHeld()) {
    EndClickWait();
    return;
  }
  if (!m_iconSheet || m_iconFrames == 0) return;
  // With a delay of 5 a frame lasts six ticks, five counting down and one that changes it.
  if (m_iconCountdown > 0) {
    --m_iconCountdown;
    return;
  }
  // One redraw for the step: the next frame goes over the square at once.
  EraseWaitIcon(false);
  m_iconFrame = static_cast<uint8_t>((m_iconFrame + 1) % m_iconFrames);
  m_iconCountdown = m_iconDelay;
  DrawWaitIcon();
}

void CTextPopupWnd::EndClickWait() {
  m_iconCountdown = kNoCountdown;
  // The icon goes first, while the saved square still matches the page; ClearPage may replace
  // everything under it.
  EraseWaitIcon();
  m_state = kTyping;
  // The reverse of NewLine's test. A wait caused by a full page starts a fresh one, while a wait
  // from code 0x02 with room left goes on where the pen stands.
  if (m_penY + m_fontHeight + 2 >= m_textBottom) ClearPage();
  if (engine::CCursorSet* cursors = engine::PopupCursors()) cursors->ClearOverrideCursor();
}

void CTextPopupWnd::CancelWait() {
  // Drops a text in progress without calling the host, unlike EndText; the host's wait is not
  // ended here.
  if (m_state == kIdle) return;
  if (m_state == kClickWait) EraseWaitIcon();
  m_state = kIdle;
  m_paced = 1;
  if (engine::CCursorSet* cursors = engine::PopupCursors()) cursors->ClearOverrideCursor();
}

plat::Point CTextPopupWnd::WaitIconPlace() const {
  // Keeps the whole icon inside the window: a place of -5 becomes 0. The inner max keeps the upper
  // bound from falling below 0 in a window smaller than the icon.
  return plat::Point{std::clamp(m_iconX, 0, std::max(0, m_width - kIconSize)),
                     std::clamp(m_iconY, 0, std::max(0, m_height - kIconSize))};
}

void CTextPopupWnd::DrawWaitIcon() {
  if (!m_iconSheet || m_iconFrames == 0 || !m_backBuffer) return;
  const plat::Point p = WaitIconPlace();
  // Saved before the icon is drawn over it; the other way round, erasing would bring the icon
  // back.
  m_iconUnder->Blit(plat::Point{0, 0}, *m_backBuffer, plat::Rect{p.x, p.y, p.x + kIconSize, p.y + kIconSize});
  const int32_t sx = m_iconFrame * kIconSize;
  m_backBuffer->DrawTransparent(p, *m_iconSheet, plat::Rect{sx, 0, sx + kIconSize, kIconSize});
  m_iconDrawn = 1;
  RedrawArea(p.x, p.y, p.x + kIconSize, p.y + kIconSize);
}

void CTextPopupWnd::EraseWaitIcon(bool redraw) {
  // The flag lets callers erase freely: without an icon on the buffer, the saved square is not
  // copied.
  if (!m_iconDrawn || !m_backBuffer) return;
  const plat::Point p = WaitIconPlace();
  m_backBuffer->Blit(p, *m_iconUnder, plat::Rect{0, 0, kIconSize, kIconSize});
  m_iconDrawn = 0;
  if (redraw) RedrawArea(p.x, p.y, p.x + kIconSize, p.y + kIconSize);
}

bool CTextPopupWnd::LoadWaitIcon(const char* name) {
  engine::IImageArchive* images = engine::PopupImages();
  std::unique_ptr<engine::CSurface> sheet = images && name ? images->LoadImage(name, false) : nullptr;
  const bool ok = sheet != nullptr;
  // Done even when the load failed, so the former icon is gone either way. The result tells only
  // whether the image was loaded.
  SetWaitIconSheet(std::move(sheet));
  return ok;
}

void CTextPopupWnd::SetWaitIconSheet(std::unique_ptr<engine::CSurface> sheet) {
  EraseWaitIcon();
  m_iconSheet = std::move(sheet);
  // A sheet narrower than one frame has none: it counts as no sheet.
  const int32_t frames = m_iconSheet ? m_iconSheet->GetSize().x / kIconSize : 0;
  // The count must fit a byte, so at most 255 frames are used; a part of a frame at the right end
  // is ignored.
  m_iconFrames = static_cast<uint8_t>(std::clamp(frames, 0, 255));
  if (m_iconFrames == 0) m_iconSheet.reset();
  m_iconFrame = 0;
}

void CTextPopupWnd::SetWaitIcon(int32_t x, int32_t y, uint16_t frame_delay) {
  m_iconX = x;
  m_iconY = y;
  m_iconDelay = frame_delay;
}

void CTextPopupWnd::ReleaseWaitIcon() {
  EraseWaitIcon();
  m_iconSheet.reset();
  m_iconFrames = 0;
}

// ---- Item text table ---------------------------------------------------------------

bool CTextPopupWnd::SetItemTextWidth(int32_t width) {
  // The old lines are lost whatever follows. A width of 0 just removes the table and counts as
  // success; a negative one or one above 65535 fails.
  m_itemTable.reset();
  m_itemWidth = 0;
  if (width <= 0 || width > 0xFFFF) return width == 0;
  m_itemTable.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * kItemLines]());
  if (!m_itemTable) return false;
  // Set only once the table exists, so a nonzero width always means there is a table behind it.
  m_itemWidth = static_cast<uint16_t>(width);
  return true;
}

void CTextPopupWnd::SetItemText(int32_t line, const char* text, uint8_t byte) {
  WriteItemText(line, text ? std::string_view(text) : std::string_view(), byte);
}

void CTextPopupWnd::GetItemText(int32_t line, char* out, size_t out_size) const {
  if (!out || out_size == 0) return;
  const std::string text = ItemText(line);
  // Cut to leave room for the zero: a buffer of 256 bytes takes at most 255 of text.
  const size_t n = std::min(text.size(), out_size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

std::string CTextPopupWnd::ItemText(int32_t line) const {
  return engine::ReadItemLine(m_itemTable.get(), ItemTextWidth(), line);
}

uint8_t CTextPopupWnd::ItemTextByte(int32_t line) const {
  return line >= 0 && line < kItemLines ? m_itemBytes[static_cast<size_t>(line)] : 0;
}

void CTextPopupWnd::WriteItemText(int32_t line, std::string_view text, uint8_t byte) {
  if (line < 0 || line >= kItemLines) return;
  // Kept apart from the table, so the byte is stored even without one and survives a change of
  // width.
  m_itemBytes[static_cast<size_t>(line)] = byte;
  engine::WriteItemLine(m_itemTable.get(), ItemTextWidth(), line, text);
}

// ---- Input ----------------------------------------------------------------------

int32_t CTextPopupWnd::OnItemButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (m_mode != 1) return CItemPopupWnd::OnItemButtonDown(flags, x, y);
  if (!m_shown || !m_visible) return 1;
  if (m_state == kTyping) {
    // The press asks for the rest without pacing; ClearPage and the next StartText turn pacing on
    // again.
    m_paced = 0;
    // A press during a voice also makes the remaining 0x02 codes of this text pass without
    // waiting. Waits at a full page still happen.
    if (m_textHost && m_textHost->IsVoicePlaying()) m_clickWaits = 0;
    return 1;
  }
  if (m_state == kClickWait) {
    // With the capture held, the release arrives here even when the pointer has left the window.
    if (host()) host()->SetCapture(this);
    m_pressed = 1;
    if (m_textHost) m_textHost->CancelSkipAndAutoMode();
    return 0;
  }
  return 1;
}

void CTextPopupWnd::OnItemButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (m_mode != 1) {
    CItemPopupWnd::OnItemButtonUp(flags, x, y);
    return;
  }
  // The release of a press at the click wait (in the window or the client
  // area) goes on.
  const bool held = m_pressed && host() && host()->Capture() == this;
  // Cleared after `held` is worked out and before the position test, so a release outside does not
  // leave a press pending.
  m_pressed = 0;
  if (host() && host()->Capture() == this) host()->ReleaseCapture(this);
  const plat::Point p{x, y};
  if (!WindowRect().Contains(p) && !plat::kScreenRect.Contains(p)) return;
  const bool ends = held && m_state == kClickWait;
  // Ended before the host hears of the release, so the host finds the text typing again.
  if (ends) EndClickWait();
  if (m_textHost) m_textHost->TextModeRelease(ends);
}

void CTextPopupWnd::OnFrameLButtonDown(plat::Point point) {
  if (m_mode == 1) OnItemButtonDown(0, point.x - m_x, point.y - m_y);
}

void CTextPopupWnd::OnFrameLButtonUp(plat::Point point) {
  // Passed on unshifted, as the text mode compares a release with WindowRect in screen
  // coordinates.
  if (m_mode == 1) OnItemButtonUp(0, point.x, point.y);
}

void CTextPopupWnd::LeaveClickWait() {
  if (m_state == kClickWait) EndClickWait();
}

void CTextPopupWnd::OnItemMouseMove(uint32_t flags, int32_t x, int32_t y) {
  // Pointer moves light up items, so they matter only outside the text mode.
  if (m_mode != 1) CItemPopupWnd::OnItemMouseMove(flags, x, y);
}

}  // namespace sorbe
