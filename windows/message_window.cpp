/*
 * Plays a coded text stream into a message window and looks after the window's opening, closing,
 * hiding and mouse input. ShowText loads the stream; Update then either moves a slide or advances
 * the state in m_waitState, where TypeText reads codes and hands runs to TypeRun, TypeTextHidden
 * or TypeInsert. Drawn text goes to the text surface, the log and an update region that Update
 * invalidates once at its end. A full page or a wait code can park the state at kClickWait until a
 * click or a skip calls ContinueTyping. No text is typed during a slide.
 */
#include "windows/message_window.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/expansion_table.h"
#include "engine/keyboard_state.h"
#include "engine/message_window_host.h"
#include "engine/text_helpers.h"
#include "engine/window_services.h"
#include "graphics/surface.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "windows/cursor_set.h"
#include "windows/message_window_links.h"

namespace engine {

namespace {

using window_links::CtrlHeld;
using window_links::Cursors;
using window_links::Host;
using window_links::Script;

uint32_t GameClock() { return Ctx().app.GameClock(); }
bool SystemScreenOpen() {
  IMessageWindowHost* h = Host();
  return h && h->IsSystemScreenOpen();
}
void SetCanAdvance(bool can) {
  if (IMessageScript* s = Script()) s->SetCanAdvance(can);
}
int32_t EffectSpeed() {
  IPanelGame* g = Ctx().windows.game;
  return std::clamp(g ? g->EffectSpeed() : 100, 0, 100);
}

constexpr char kFullSpace[] = "\x81\x40";

}  // namespace

CMessageWindow::CMessageWindow() { m_charDelay = Settings().m_messageSpeed * 2; }

CMessageWindow::~CMessageWindow() = default;

// 0 is closed, 1 open and shown, 2 open but hidden.
int32_t CMessageWindow::WindowState() const {
  if (!m_windowOpen) return 0;
  return m_windowShown ? 1 : 2;
}

// The rectangle is the text area cut to the window, so the default area, which reaches 16 past the
// width and height, ends at the window's edges. The pen goes back to its top left corner.
void CMessageWindow::ResetTextRect() {
  m_textRect = plat::Rect{m_textArea.left, m_textArea.top, std::min(m_textArea.right, m_width),
                          std::min(m_textArea.bottom, m_height)};
  m_penX = m_textRect.left;
  m_penY = m_textRect.top;
  m_lineStart = m_textRect.left;
}

int32_t CMessageWindow::OpenForText() {
  // A window already open keeps its page, pen and face.
  if (m_configured && m_windowOpen) return 1;
  m_textMode = kTextOn;
  // Bit 0 of m_modeBits stands for text and bit 1 for a choice; CloseText closes the window only
  // when neither is left.
  m_modeBits |= 1;
  ResetTextRect();
  m_faceNumber = -1;
  ClearPage();
  Show();  // opens the panel and its buttons
  return 1;
}

void CMessageWindow::OpenWithSlide(int32_t duration) {
  if (m_configured && m_windowOpen) return;
  m_textMode = kTextOn;
  m_modeBits |= 1;
  ResetTextRect();
  m_faceNumber = -1;
  if (m_configured && m_textSurface) {
    ClearTextSurface();
    ShowFace(0, false);
  }
  // A window without its images has nothing to show, but its slide still
  // holds the script for the slide's time.
  if (m_configured && !m_windowOpen) Show();
  m_slideFromX = m_slideToX = m_posX;
  m_slideFromY = 480;
  m_slideToY = m_homeY;
  m_posY = 480;
  m_slideCloses = 0;
  m_slideHideShow = 0;
  StartSlide(m_homeY, duration);
  // The script is held here and let go by UpdateSlide when the slide ends.
  SetCanAdvance(false);
  InvalidateWindow();
}

int32_t CMessageWindow::CloseText() {
  if (!m_modeBits) return 1;
  m_modeBits &= static_cast<uint8_t>(~1u);
  if (!(m_modeBits & 2)) {
    CloseNow();
  } else {
    // A choice still needs the window, so only the text mode ends and the window stays open.
    m_textMode = kTextChoice;
    RedrawChoiceArea();
  }
  return 1;
}

void CMessageWindow::CloseNow() {
  ResetChoiceInput();
  m_choiceCount = 0;
  Hide();
  ClearPage();
  InvalidateWindow();
  m_faceNumber = -1;
  m_textMode = kTextNone;
  // A slide may have left the window elsewhere, so it is put back home for the next opening.
  m_posX = m_homeX;
  m_posY = m_homeY;
  SetWindowOrigin(m_posX, m_posY);
}

void CMessageWindow::CloseWithSlide(int32_t duration) {
  if (m_textMode == kTextNone) return;
  // Only a window hidden by its own command closes at once; one that is not
  // open (its text closed it) or has no images slides unseen, and the script
  // waits for the slide all the same.
  if (m_configured && m_windowOpen && !m_windowShown) {
    CloseText();
    OnStateClosing();
    return;
  }
  m_slideFromX = m_slideToX = m_posX;
  m_slideFromY = m_posY;
  m_slideToY = 480;
  m_slideCloses = 1;
  m_slideHideShow = 0;
  StartSlide(480, duration);
  SetCanAdvance(false);
  InvalidateWindow();
}

// m_slideFromY must be set before the call, because the distance is taken from it. A negative
// duration counts as 0, which ends the slide at its first update.
void CMessageWindow::StartSlide(int32_t to_y, int32_t duration) {
  m_slideToY = to_y;
  m_slideDistX = 0;
  m_slideDistY = to_y - m_slideFromY;
  m_slideDuration = static_cast<uint32_t>(std::max(duration, 0));
  m_slideStart = GameClock();
  m_sliding = 1;
}

void CMessageWindow::UpdateSlide() {
  if (SystemScreenOpen()) return;
  // The rectangle before the move is kept so that the repaint at the end covers both the place
  // left and the place reached.
  const plat::Rect old = ScreenRect();
  const uint32_t elapsed = GameClock() - m_slideStart;
  // This test also catches a duration of 0, so the division below never has a zero divisor.
  if (elapsed >= m_slideDuration) {
    m_posY = m_slideToY;
    m_sliding = 0;
    if (m_slideCloses) {
      m_slideCloses = 0;
      // The window goes home before CloseText, which does not move it when a choice keeps it open.
      m_posX = m_homeX;
      m_posY = m_homeY;
      CloseText();
      OnStateClosing();
    }
    SetCanAdvance(true);
  } else {
    // From 480 to 300 in 400 ticks, the distance is -180; after 100 ticks the step is 180 * 100 /
    // 400 = 45 and the window stands at 435. The product is made in 64 bits so that it cannot
    // overflow.
    const int64_t step = static_cast<int64_t>(std::abs(m_slideDistY)) * elapsed / m_slideDuration;
    m_posY = static_cast<int32_t>(m_slideDistY < 0 ? m_slideFromY - step : m_slideFromY + step);
  }
  SetWindowOrigin(m_posX, m_posY);
  RepaintScreen(old.Union(ScreenRect()));
}

void CMessageWindow::SetHidden(int32_t hide) {
  // An opening or closing slide cannot be interrupted, but a hide or show slide can be turned
  // round halfway.
  if ((m_sliding && !m_slideHideShow) || !m_configured || !m_windowOpen) return;
  // Effect speed 100 gives 0, so the window jumps; speed 25 gives 150.
  const int32_t duration = (100 - EffectSpeed()) * 2;
  m_slideFromX = m_slideToX = m_posX;
  m_slideFromY = m_posY;
  m_slideHideShow = 1;
  m_slideCloses = 0;
  if (hide == 1 && m_windowShown) {
    SetHiddenState(1);  // lets go of a capture; drawn only while it slides
    // Home is saved only from a window at rest. In the middle of a slide m_posY is a passing
    // position, and a later show would stop there.
    if (!m_sliding) {
      m_slideHomeX = m_posX;
      m_slideHomeY = m_posY;
    }
    m_slideHiding = 1;
    StartSlide(480, duration);
  } else {
    // A show, or a hide of a window already hidden: back to the slide's home.
    m_slideHiding = hide != 0;
    StartSlide(m_slideHomeY, duration);
    SetHiddenState(m_slideHiding);
  }
  SetCanAdvance(false);
  InvalidateWindow();
}

// A captured mouse must be released before the window is hidden; clearing m_captured also keeps
// the next button release from being taken as a click on the text.
void CMessageWindow::SetHiddenState(int32_t hide) {
  if (hide && m_captured) {
    if (IMessageWindowHost* h = Host()) h->SetMouseCapture(false);
    m_captured = 0;
  }
  SetHiddenFlag(hide, 0);
}

void CMessageWindow::ShowText(const uint8_t* stream, int32_t length) {
  // The stream is copied, so the caller's buffer need not outlive the call.
  m_text.Assign(stream, length);
  m_delayCounter = 0;
  m_typing = 1;
  m_runMode = 0;
  m_waitState = kTyping;
  m_clickWaitsEnabled = 1;
  m_delayCounter = IsSkipRequested() ? 0 : m_charDelay;
  m_visibleCount = 0;
  // The pen is placed only when there is no text rectangle yet; otherwise the new stream goes on
  // from where the last one left the pen.
  if (m_textRect.Empty()) {
    ResetTextRect();
    m_pageOriginSet = 1;
  }
  m_lineBuffer.clear();
  std::memset(m_voiceName, 0, sizeof m_voiceName);
}

// Drops the wait without telling the script, unlike EndTextWait; the rest of the stream stays
// unread.
void CMessageWindow::CancelWait() {
  if (m_waitState == kIdle) return;
  m_waitState = kIdle;
  m_typing = 1;
  if (CCursorSet* c = Cursors()) c->ClearOverrideCursor();
}

void CMessageWindow::Update() {
  if (SystemScreenOpen()) return;
  if (m_sliding) {
    UpdateSlide();
    return;
  }
  const bool shown = m_windowOpen && m_windowShown;
  if (shown) {
    const plat::Point p = Ctx().platform ? Ctx().platform->PointerPos() : plat::Point{};
    OnFrame(GameClock(), &p);
  }
  // A hidden window stops its interpreter, while one that is not open goes on: its text is run
  // through by TypeTextHidden.
  if (m_windowOpen && !m_windowShown) return;
  m_regionUsed = false;
  m_updateRegion = plat::Rect{};
  switch (m_waitState) {
    case kTyping: TypeText(); break;
    case kClickWait: UpdateClickWait(); break;
    case kItemTyping: UpdateItemText(); break;
    case kItemWait: UpdateItemWait(); break;
    default: break;
  }
  // All segments drawn in this call have been joined into one region, so the window is invalidated
  // once.
  if (shown && m_regionUsed) {
    InvalidateRect(m_updateRegion.left, m_updateRegion.top, m_updateRegion.right, m_updateRegion.bottom);
  }
}

// This must agree with Update: a state that moves on by itself asks for every call, or its typing
// or slide would stall.
uint32_t CMessageWindow::IdleDue(uint32_t time) {
  if (SystemScreenOpen()) return kIdleNothingDue;
  if (m_sliding) return kIdleEveryCall;
  uint32_t due = kIdleNothingDue;
  if (m_windowOpen && m_windowShown) due = CMessageLogLayer::IdleDue(time);
  if (m_windowOpen && !m_windowShown) return due;
  switch (m_waitState) {
    case kTyping:
    case kItemTyping:
      return kIdleEveryCall;
    // A click arrives through OnLButtonUp, so only a skip makes the wait need polling.
    case kClickWait:
      return IsSkipRequested() ? kIdleEveryCall : due;
    case kItemWait:
      return CtrlHeld() ? kIdleEveryCall : due;
    default:
      return due;
  }
}

void CMessageWindow::RefreshFace() {
  // Face 0 is shown during a skip or a choice; m_faceNumber keeps the wanted face so that it can
  // come back afterwards.
  const int32_t want = (IsSkipRequested() || (m_modeBits & 2)) ? 0 : m_faceNumber;
  if (want != m_faceShown) ShowFace(want, true);
}

// ---------------------------------------------------------------------------
// The interpreter.

void CMessageWindow::TypeText() {
  // The delay runs down by the game clock. The call that uses it up still returns, and typing goes
  // on at the next one.
  if (m_delayCounter > 0) {
    const uint32_t t = GameClock();
    if (t > m_lastClock) m_delayCounter -= static_cast<int32_t>(t - m_lastClock);
    m_lastClock = t;
    return;
  }
  m_delayCounter = IsSkipRequested() ? 0 : m_charDelay;
  // In mode 2 the characters come from m_insert, so an insert at the very end of the stream must
  // still be typed after its bytes have run out.
  if (m_text.remaining <= 0 && m_runMode != 2) {
    EndTextWait();
    return;
  }
  for (;;) {
    if (m_runMode == 1) {
      // kEnds leaves the rest for a later Update; kRunDone goes on to the next code in this same
      // call.
      if (TypeRun() == Step::kEnds) return;
    } else if (m_runMode == 2) {
      if (TypeInsert() == Step::kEnds) return;
    }
    if (m_text.remaining <= 0) {
      EndTextWait();
      return;
    }
    const uint8_t code = At(0);
    Skip(1);
    switch (code) {
      // Ends an indent made by code 0x04: lines start at the left edge again, and the pen follows
      // only if nothing stands on the line yet.
      case 0x00:
        if (m_penX == m_lineStart) m_penX = m_textRect.left;
        m_lineStart = m_textRect.left;
        SetLogIndentPending(0);
        break;
      case 0x01:
        SetTextColorRGB(At(0), At(1), At(2), At(3));
        Skip(4);
        break;
      // The code is already used up when the wait begins, so typing resumes with the byte after
      // it.
      case 0x02:
        if (m_clickWaitsEnabled && !IsSkipRequested()) {
          BeginClickWait();
          return;
        }
        break;
      case 0x03: NewPage(); break;
      case 0x04:
        DrawStringSlot(At(0));
        Skip(1);
        break;
      case 0x05:
        Hide();
        EndTextWait();
        return;
      case 0x06:
        // A true result means the page was full; the rest waits for a later call.
        if (NewLine()) return;
        break;
      case 0x07: Skip(1); break;
      case 0x08: MarkMessageRead(m_text.TakeU32()); break;
      case 0x09:
        InsertStringSlot(At(0));
        Skip(1);
        break;
      // Four operand bytes: the variable's number, low byte first, then width and style. 2C 01 03
      // 00 is variable 300 in three places padded with spaces.
      case 0x0A: {
        const int32_t variable = At(0) | At(1) << 8;
        const int32_t width = At(2), style = At(3);
        Skip(4);
        InsertNumberVariable(variable, width, style);
        break;
      }
      case 0x11: {
        const int32_t n = static_cast<int32_t>(m_text.TakeU32());
        ShowFace(n, true);
        // Set apart from ShowFace, which shows 0 during a skip; the number kept here is the one
        // asked for.
        m_faceNumber = n;
        break;
      }
      case 0x13: ReadVoiceName(m_text); break;
      case 0xFF: m_runMode = 1; break;
      default: break;  // codes without effect or operands
    }
    // Codes 0x09 and 0x0A have just filled m_insert, so the loop must go round once more to type
    // it.
    if (m_text.remaining <= 0 && code != 0x09 && code != 0x0A) {
      EndTextWait();
      return;
    }
  }
}

bool CMessageWindow::WrapsBefore(const char* ch) const {
  const uint32_t lang = Ctx().language;
  // With size 24, a pen at 600 and a right edge at 620, a full-width character would end at 624
  // and so wraps.
  if (lang == 1 || lang > 3) return false;  // English wraps at words (below)
  // A line with nothing on it takes its first character whatever its width,
  // so a character wider than the text area cannot wrap forever.
  return m_penX > m_lineStart && m_penX + GetCharWidth(ch) > m_textRect.right;
}

// Characters are gathered in `seg` and drawn together, while the pen moves on at once so that
// wrapping can be tested. Without a skip one character is written per call; m_runMode stays 1 and
// the stream's position marks where to go on.
CMessageWindow::Step CMessageWindow::TypeRun() {
  if (!m_windowOpen) return TypeTextHidden();
  int32_t seg_x = m_penX, seg_y = m_penY;
  std::string seg;
  int32_t written = 0;
  bool escape = false;
  auto flush = [&] {
    if (seg.empty()) return;
    DrawTextSegment(seg_x, seg_y + 2, seg.c_str());
    // Only text typed here reaches the line buffer, which EndTextWait hands over as save text;
    // inserts and string slots do not.
    AppendLineText(seg);
    seg.clear();
    seg_x = m_penX;
  };
  for (;;) {
    if (!ShouldSkipWait() && written >= 1) {
      flush();
      return Step::kEnds;
    }
    if (m_text.remaining <= 0 || At(0) == 0) {
      if (m_text.remaining > 0) Skip(1);
      m_runMode = 0;
      flush();
      return Step::kRunDone;
    }
    char next[3];
    PeekRunChar(next);
    bool wrap = WrapsBefore(next);
    if (Ctx().language == 1 && At(0) == 0x7F && At(1) == ' ') {
      // The space and the word after it: the word is its 0x7F pairs up to a
      // space or the end of the run.
      int32_t w = GetCharWidth(" ");
      // Each letter is a pair of bytes, so k moves by two. The sum is the width of the space and
      // the whole word, and both move to the next line if they do not fit.
      for (size_t k = 2; At(k) == 0x7F && At(k + 1) != ' ' && At(k + 1) != 0; k += 2) {
        const char c[2] = {static_cast<char>(At(k + 1)), 0};
        w += GetCharWidth(c);
      }
      wrap = m_penX > m_lineStart && m_penX + w > m_textRect.right;
    }
    if (wrap) {
      // The finished line must be drawn and logged before NewLine, which logs the line break or
      // may clear the page.
      flush();
      seg_x = m_lineStart;
      seg_y = m_penY + m_fontSize + 4;
      // The character that caused the wrap has only been peeked at, so it is still there for the
      // next page.
      if (NewLine()) return Step::kEnds;
      // Spaces at the break are dropped so that the new line begins with the word.
      if (Ctx().language == 1) {
        while (m_text.remaining > 1 && At(0) == 0x7F && At(1) == ' ') Skip(2);
      }
      seg_x = m_penX;
      seg_y = m_penY;
    }
    char ch[3];
    if (!TakeRunChar(m_text, ch, escape)) continue;
    escape = false;
    seg += ch;
    m_penX += GetCharWidth(ch);
    ++written;
    if (seg.size() >= 126) flush();  // the segment buffer's size: drawn early
  }
}

// For a window that is not open: the run is taken in one call with no pause between characters,
// stopping only at a full page. Pen, log and text surface move on as usual.
CMessageWindow::Step CMessageWindow::TypeTextHidden() {
  if (m_textRect.Empty()) {
    ResetTextRect();
    m_pageOriginSet = 1;
  }
  bool escape = false;
  for (;;) {
    if (m_text.remaining <= 0 || At(0) == 0) {
      if (m_text.remaining > 0) Skip(1);
      m_runMode = 0;
      return Step::kRunDone;
    }
    char next[3];
    PeekRunChar(next);
    if (WrapsBefore(next) && NewLine()) return Step::kEnds;
    char ch[3];
    if (!TakeRunChar(m_text, ch, escape)) continue;
    escape = false;
    DrawTextSegment(m_penX, m_penY + 2, ch);
    m_penX += GetCharWidth(ch);
  }
}

// Types the text that InsertStringSlot or InsertNumberVariable put in m_insert. m_insertPos keeps
// the place between calls, and an empty insert ends at once.
CMessageWindow::Step CMessageWindow::TypeInsert() {
  int32_t written = 0;
  for (;;) {
    if (!ShouldSkipWait() && written >= 1) return Step::kEnds;
    const size_t at = m_insertPos;
    if (at >= kInsertBytes || m_insert[at] == 0) {
      m_runMode = 0;
      return Step::kRunDone;
    }
    char ch[3] = {m_insert[at], m_insert[at + 1], 0};
    size_t used = ch[1] ? 2 : 1;  // an odd-length text ends in a single byte
    if (used == 1 && static_cast<uint8_t>(ch[0]) > 0x80) {
      m_insertPos += 1;  // a lone lead byte has no character
      continue;
    }
    if (used == 1) ch[1] = 0;
    // m_insertPos has not moved yet, so this character is typed first on the next page.
    if (WrapsBefore(ch) && NewLine()) return Step::kEnds;
    DrawTextSegment(m_penX, m_penY + 2, ch);
    m_penX += GetCharWidth(ch);
    m_insertPos += used;
    ++written;
  }
}

void CMessageWindow::EndTextWait() {
  if (IMessageScript* s = Script()) s->EndTextWait();
  if (Ctx().keyboard) Ctx().keyboard->ResetClickLatches();
  m_waitState = kIdle;
  // A stream that typed no run text leaves the script's save title and text as they were.
  if (m_lineBuffer.empty()) return;
  if (IMessageScript* s = Script()) {
    if (Ctx().app.m_lineToSaveTitle) s->SetSaveTitle(m_lineBuffer.c_str());
    s->SetSaveText(m_lineBuffer.c_str());
  }
}

// The pen, wrapping and log indent all rest on this width. In language 0 a character takes the
// full size and a one-byte space half; in languages 2 and 3 size 24 gives 12 for one byte and 24
// for two.
int32_t CMessageWindow::GetCharWidth(const char* ch) const {
  const int32_t size = m_fontSize;
  if (!ch || !*ch) return size;
  const int bytes = static_cast<uint8_t>(ch[0]) > 0x80 && ch[1] ? 2 : 1;
  switch (Ctx().language) {
    case 0: return (bytes == 1 && ch[0] == ' ') ? size / 2 : size;
    case 1: {
      if (Ctx().app.m_fixedPitchMetrics || !m_font) return size / 2;
      const char one[2] = {ch[0], 0};
      return MeasureTextWithFont(m_font.get(), one, 1, size);
    }
    case 2:
    case 3: return size * bytes / 2;
    default: return 0;
  }
}

void CMessageWindow::AddToRegion(const plat::Rect& r) {
  m_updateRegion = m_regionUsed ? m_updateRegion.Union(r) : r;
  m_regionUsed = true;
}

int32_t CMessageWindow::DrawTextSegment(int32_t x, int32_t y, const char* text) {
  CountVisibleChars(text);
  if (Ctx().app.m_textLogEnabled) LogText(text);
  int32_t width = 0;
  // Drawn one character at a time so that the glyphs stand where GetCharWidth puts the pen.
  if (Ctx().language == 1) {
    for (const char* p = text; *p; ++p) {
      const char one[2] = {*p, 0};
      DrawTextAt(x + width, y, one);
      width += GetCharWidth(one);
    }
  } else {
    width = DrawTextAt(x, y, text);
  }
  // NewPage cleared the surface during a skip without repainting, so the first segment after it
  // refreshes the whole text area.
  if (m_fullRepaintPending) {
    m_fullRepaintPending = 0;
    AddToRegion(plat::Rect{m_textArea.left, m_textArea.top, m_textArea.right + 5, m_textArea.bottom});
  } else {
    // The pen may stand at the segment's start or already past it, depending on the caller; the
    // right edge covers the text in both cases.
    AddToRegion(plat::Rect{x, y, m_penX + width, y + m_fontSize + 5});
  }
  return width;
}

// Two-byte characters count 2 and one-byte ones 1, with spaces left out: a letter, a space and a
// kanji make 3. The full-width space is left out in language 0 only.
void CMessageWindow::CountVisibleChars(const char* text) {
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text); *p;) {
    if (*p > 0x80 && p[1]) {
      const bool full_space = p[0] == 0x81 && p[1] == 0x40 && Ctx().language == 0;
      m_visibleCount += full_space ? 0 : 2;
      p += 2;
    } else {
      m_visibleCount += *p == ' ' ? 0 : 1;
      p += 1;
    }
  }
}

void CMessageWindow::AppendLineText(const std::string& text) {
  if (m_lineBuffer.size() >= kLineBufferBytes) return;
  m_lineBuffer += text.substr(0, kLineBufferBytes - m_lineBuffer.size());
}

// True means the page is full and the caller must stop. With size 24 a line takes 28 pixels; from
// top 16 to bottom 100, lines fit at 16, 44 and 72 (72 + 26 < 100), but not at 100.
bool CMessageWindow::NewLine() {
  m_penX = m_lineStart;
  m_penY += m_fontSize + 4;
  if (m_penY + m_fontSize + 2 < m_textRect.bottom) {
    LogNewLine();
    return false;
  }
  if (!IsSkipRequested()) {
    // The pen stays below the bottom during the wait, which is how ContinueTyping knows to turn
    // the page.
    BeginClickWait();
  } else {
    NewPage();
  }
  return true;
}

void CMessageWindow::NewPage() {
  m_typing = 1;
  if (!m_pageOriginSet) {
    m_penX = m_textArea.left;
    m_penY = m_textArea.top;
    m_pageOriginSet = 1;
  }
  if (IsSkipRequested()) {
    // A skip passes many pages, so each is cleared without a repaint and the flag leaves that to
    // the next drawn segment.
    ClearTextSurface();
    m_fullRepaintPending = 1;
  } else {
    ClearPage();
  }
  m_penY = m_textRect.top;
  // The pen returns to the line start, not the left edge, so an indent carries over to the new
  // page.
  m_penX = m_lineStart;
  m_visibleCount = 0;
  LogPageBreak();
}

void CMessageWindow::ClearTextSurface() {
  if (!m_textSurface) return;
  m_textSurface->Fill(0, 0, 0);
  CSurface& t = *m_textSurface;
  if (t.m_alphaPlane) {
    // The alpha plane is cleared as well as the colours, or the old glyphs' alpha would remain.
    std::memset(t.m_alphaPlane, 0, static_cast<size_t>(t.m_alphaWidth) * static_cast<size_t>(t.m_alphaHeight));
  }
}

void CMessageWindow::ClearPage() {
  ClearTextSurface();
  // No repaint is asked of DrawFace, as the whole window is invalidated next.
  if (m_frameImage) DrawFace(m_faceShown, m_faceX, m_faceY, m_frameImage.get(), false);
  if (m_windowOpen && m_windowShown) InvalidateWindow();
}

void CMessageWindow::ReadVoiceName(TextStream& s) {
  char whole[kVoiceOperandBytes + 1];
  const size_t n = ReadVoiceOperand(s, whole);
  std::memset(m_voiceName, 0, sizeof m_voiceName);
  // A 20-byte operand is used up whole but only its first 13 bytes are kept; a shorter name is
  // followed by zeros from the memset.
  std::memcpy(m_voiceName, whole, std::min(n, kVoiceNameBytes));
}

void CMessageWindow::BeginClickWait() {
  m_waitState = kClickWait;
  ShowWaitCursor();
}

void CMessageWindow::ShowWaitCursor() {
  IMessageWindowHost* h = Host();
  const bool waited_sound = h && h->HasSoundManager() && h->IsWaitSoundPlaying();
  // The wait cursor is held back while the wait sound plays.
  if (!waited_sound) {
    if (CCursorSet* c = Cursors()) c->SetOverrideCursor(0);
  }
}

void CMessageWindow::UpdateClickWait() {
  if (IsSkipRequested()) ContinueTyping();
}

void CMessageWindow::ContinueTyping() {
  m_waitState = kTyping;
  // The exact opposite of NewLine's test for room: a wait in the middle of a page goes on typing
  // on the same page.
  if (m_penY + m_fontSize + 2 >= m_textRect.bottom) NewPage();
}

bool CMessageWindow::IsSkipRequested() const {
  IMessageScript* s = Script();
  return (s && s->IsSkipping(true)) || CtrlHeld() || (s && s->CanSkipMessage());
}

// Decides only the pace of characters, where IsSkipRequested also passes waits and pages. It is
// true as well for a zero delay and after a click during typing, which sets m_typing to 0.
bool CMessageWindow::ShouldSkipWait() const {
  IMessageScript* s = Script();
  return m_charDelay <= 0 || (s && s->IsSkipping(false)) || m_typing == 0 || CtrlHeld() ||
         (s && s->CanSkipMessage());
}

void CMessageWindow::MarkMessageRead(uint32_t operand) {
  IMessageScript* s = Script();
  if (!s) return;
  const int32_t n = s->EvalValue(operand);
  const uint8_t bits = s->GetReadSkipFlags();
  // The question comes before the marking below, or a message seen for the first time would count
  // as read.
  if (s->IsMessageRead(n)) {
    s->SetReadSkipFlags(static_cast<uint8_t>(bits | 1));
    // Bit 1 ties the pace to the read state: with flags 2 a read message gives 3 and no delay, an
    // unread one gives 2 and the normal delay.
    if (s->GetReadSkipFlags() & 2) {
      s->SetReadSkipFlags(3);
      m_delayCounter = 0;
    }
  } else {
    if (s->GetReadSkipFlags() & 2) {
      s->SetReadSkipFlags(2);
      m_delayCounter = m_charDelay;
    }
    s->MarkMessageRead(n);
  }
}

void CMessageWindow::InsertStringSlot(int32_t slot) {
  // The zeros end a text shorter than the last one; a slot without a string leaves the insert
  // empty.
  m_insert.fill(0);
  if (const char* s = WindowString(slot)) std::memcpy(m_insert.data(), s, strnlen(s, kInsertBytes));
  m_insertPos = 0;
  m_runMode = 2;
}

void CMessageWindow::InsertNumberVariable(int32_t variable, int32_t width, int32_t style) {
  IMessageScript* s = Script();
  const std::string text = FullWidthNumber(s ? s->GetVariable(variable) : 0, width, style);
  m_insert.fill(0);
  std::memcpy(m_insert.data(), text.data(), std::min(text.size(), kInsertBytes));
  m_insertPos = 0;
  m_runMode = 2;
}

void CMessageWindow::DrawStringSlot(int32_t slot) {
  if (const char* s = WindowString(slot)) DrawTextSegment(m_textRect.left, m_penY + 2, s);
  // Lines that follow start at the pen instead of the left edge, a hanging indent that lasts until
  // code 0x00.
  m_lineStart = m_penX;
}

void CMessageWindow::ShowFace(int32_t n, bool repaint) {
  if (IsSkipRequested()) n = 0;
  m_faceShown = n;
  if (m_frameImage) DrawFace(n, m_faceX, m_faceY, m_frameImage.get(), repaint);
}

// ---------------------------------------------------------------------------
// The log.

void CMessageWindow::LogText(const char* text) {
  // The indent goes in before the first text of a new line, so that wrapped lines stand in the log
  // as in the window.
  if (m_logIndentPending) LogIndent();
  const uint8_t speaker =
      FindSpeaker(m_voicePrefixes, m_voiceName, strnlen(m_voiceName, kVoiceNameBytes), m_logSpeakerDefault);
  AppendLog(text, m_fontSize, m_italic, m_faceNumber, speaker, m_voiceName);
}

void CMessageWindow::LogNewLine() {
  if (!Ctx().app.m_textLogEnabled) return;
  LogText("\n");
  // Set after the line break is logged, so the indent lands on the next line's text and not before
  // this break.
  SetLogIndentPending(1);
}

void CMessageWindow::LogPageBreak() {
  if (!Ctx().app.m_textLogEnabled) return;
  LogText("\n");
  SetLogIndentPending(0);
  // Each window page starts a new message in the log.
  LogMessageStart();
}

void CMessageWindow::LogIndent() {
  // Cleared first, so the indent is added once.
  SetLogIndentPending(0);
  const int32_t indent = m_lineStart - m_textRect.left;
  const int32_t step = GetCharWidth(kFullSpace);
  // An unknown language has width 0, which would keep the loop below from ending.
  if (step <= 0) return;
  // The indent is rounded up to whole spaces: 60 pixels at 24 each add three.
  for (int32_t added = 0; added < indent; added += step) {
    if (Ctx().app.m_textLogEnabled) AppendLog(kFullSpace, m_fontSize, m_italic, m_faceNumber, m_logSpeakerDefault,
                                              m_voiceName);
  }
}

void CMessageWindow::AddVoicePrefix(int32_t list, const char* name) {
  if (list < 0 || list >= kVoicePrefixLists || !name) return;
  // The order of adding matters: the search leaves a list at the first word longer than the name,
  // so with "AB" before "A" the name "A" finds nothing there.
  m_voicePrefixes[static_cast<size_t>(list)].emplace_back(name);
}

void CMessageWindow::FreeVoicePrefixes(int32_t list) {
  if (list < 0 || list >= kVoicePrefixLists) return;
  m_voicePrefixes[static_cast<size_t>(list)].clear();
}

void CMessageWindow::SetTextArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  m_textArea = plat::Rect{left, top, right, bottom};
  m_lineStart = left;
  // Keeps SetDefaultTextArea from replacing an area that was set here.
  m_textAreaSet = 1;
  m_textRect = plat::Rect{left, top, std::min(right, m_width), std::min(bottom, m_height)};
}

void CMessageWindow::SetDefaultTextArea() {
  if (!m_textAreaSet) m_textArea = plat::Rect{16, 16, m_width + 16, m_height + 16};
}

// ---------------------------------------------------------------------------
// The mouse.

bool CMessageWindow::IsPointInWindow(int32_t x, int32_t y) const {
  return m_windowOpen && m_windowShown && ScreenRect().Contains(plat::Point{x, y});
}

void CMessageWindow::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  const plat::Point p{x, y};
  const bool shown = m_windowOpen && m_windowShown;
  if (shown && !m_sliding) CMessageButtonsLayer::OnLButtonDown(flags, &p);
  // In choice mode the press goes to the choice code even when the window is not shown.
  if (m_textMode == kTextChoice) {
    OnChoiceButtonDown(flags, x, y);
    return;
  }
  if (!shown) return;
  IMessageWindowHost* h = Host();
  if (m_waitState == kTyping || m_waitState == kItemTyping) {
    // A press while a voice plays lets the rest of this stream pass its 0x02 waits; ShowText turns
    // them on again.
    if (h && h->HasSoundManager() && h->IsVoicePlaying()) m_clickWaitsEnabled = 0;
    return;
  }
  if (m_waitState == kClickWait || m_waitState == kItemWait || IsSkipRequested()) {
    if (h) {
      // The capture brings the release here even if the pointer has left the window; the wait ends
      // at the release, not at the press.
      h->SetMouseCapture(true);
      h->SetPopupMenuOpen(false);
    }
    m_captured = 1;
  }
}

void CMessageWindow::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  const plat::Point p{x, y};
  const bool shown = m_windowOpen && m_windowShown;
  if (shown) CPanel::OnLButtonUp(flags, &p);
  if (m_textMode == kTextChoice) {
    OnChoiceButtonUp(flags, x, y);
    return;
  }
  IMessageWindowHost* h = Host();
  if (m_captured) {
    // A release off the screen gives up the capture but leaves the wait as it is, unless the click
    // came from a key.
    if (IsPointOnScreen(x, y) || (h && h->IsKeyClick())) {
      if (shown) {
        m_typing = 1;
        if (m_waitState == kItemWait) ReleaseItemWait();
        if (m_waitState == kClickWait) ContinueTyping();
      }
      if (CCursorSet* c = Cursors()) c->ClearOverrideCursor();
      if (h) h->CancelMediaWait();
    }
    if (h) h->SetMouseCapture(false);
    m_captured = 0;
  }
  if (shown && (m_waitState == kTyping || m_waitState == kItemTyping)) m_typing = 0;
}

void CMessageWindow::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  const plat::Point p{x, y};
  if (m_windowOpen && m_windowShown) CPanel::OnMouseMove(flags, &p);
  if (m_textMode == kTextChoice) {
    OnChoiceMouseMove(flags, x, y);
    return;
  }
  // The cursor is left alone while the button is held.
  if (IPanelHost* host = Ctx().windows.host; host && host->IsButtonHeld(0)) return;
  if (CCursorSet* c = Cursors()) c->RestoreCursor();
}

}  // namespace engine
