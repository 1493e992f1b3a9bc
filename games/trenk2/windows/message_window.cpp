/*
 * Types a coded text stream into the message window a little at a time. BeginRun copies the stream
 * and sets typing mode; each Update then counts down the delay and lets RunCodes and RunInserted
 * take turns on the stream until one of them has to stop. Characters gather in m_piece, and Flush
 * draws them, marks their area dirty and hands them to the backlog, so it must run before the
 * position, line or colour changes. A click wait halts the typing until NextLine resumes it, and
 * EndRun tells the script that the text is finished.
 */
#include "games/trenk2/windows/message_window.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/expansion_table.h"
#include "engine/idle_services.h"
#include "engine/message_window_host.h"
#include "platform/text.h"
#include "windows/cursor_set.h"
#include "windows/message_window_links.h"
#include "windows/typing_rules.h"

namespace trenk2 {

namespace {

using engine::window_links::CtrlHeld;
using engine::window_links::Cursors;
using engine::window_links::Host;

bool IsLead(uint8_t b) { return plat::IsSjisLeadByte(b); }

}  // namespace

// The text speed of the settings: updates between characters.
CMessageWindow::CMessageWindow() { m_speed = engine::Ctx().settings.m_messageSpeed; }

engine::IMessageScript* CMessageWindow::Script() const { return engine::window_links::Script(); }

// Message skip, and read-text skip over a message read before: both pass
// the click waits and the page waits.
bool CMessageWindow::Skipping() const {
  engine::IMessageScript* s = Script();
  return s && (s->IsSkipping(false) || s->CanSkipMessage());
}

// Without a script both skip queries answer false, leaving the speed, m_pause and the Ctrl key to
// decide.
bool CMessageWindow::Paced() const {
  engine::IMessageScript* s = Script();
  const engine::TypingSkipQueries q{
      [s] { return s && s->IsSkipping(false); },
      [s] { return s && s->CanSkipMessage(); },
      [] { return CtrlHeld(); },
  };
  return engine::DelayApplies(m_speed, m_pause != 0, &q);
}

// Opening starts no typing; BeginRun does that.
void CMessageWindow::Open() {
  if (!m_configured) return;
  m_open = m_shown = 1;
  if (m_textSurface) m_textSurface->Fill(0, 0, 0);
  Redraw();
}

void CMessageWindow::Close() {
  if (!m_open) return;
  // The flags drop before Present, so whatever it draws already finds the window closed.
  m_open = m_shown = 0;
  m_mode = kNone;
  Present(plat::Rect{0, 0, m_width, m_height});
}

// Update does nothing while the window is hidden, so a run halts where it is and goes on when
// shown again.
void CMessageWindow::SetShown(bool shown) {
  if (!m_open || (m_shown != 0) == shown) return;
  m_shown = shown ? 1 : 0;
  Present(plat::Rect{0, 0, m_width, m_height});
}

void CMessageWindow::Redraw() { Present(plat::Rect{0, 0, m_width, m_height}); }

void CMessageWindow::RedrawInner() { Present(InnerRect()); }

// The text colour and the text already on the surface carry over from the run before; the cursor
// returns to the top left of the inner area.
void CMessageWindow::BeginRun(const uint8_t* stream, int32_t length) {
  m_text.Assign(stream, length);
  m_wait = Skipping() ? 0 : m_speed;
  m_runState = kCodes;
  m_mode = kTyping;
  m_pause = 1;
  m_clickWaits = 1;
  m_shownChars = 0;
  m_textRect = InnerRect();
  m_x = m_y = m_lineStart = kInset;
  m_voiceName[0] = 0;
  m_lineBuffer.clear();
  m_piece.clear();
  m_pageWaitPending = 0;
}

bool CMessageWindow::Update() {
  if (!m_configured || !m_open || !m_shown) return false;
  m_dirty = plat::Rect{};
  if (m_mode == kTyping)
    TypeStep();
  else if (m_mode == kClickWait && Skipping())
    NextLine();
  Present(m_dirty);
  return m_mode == kTyping;
}

// The tests mirror Update's: a mode that gets work there needs its case here too, or its caller is
// told that nothing is due.
uint32_t CMessageWindow::IdleDue() const {
  if (!m_configured || !m_open || !m_shown) return engine::kIdleNothingDue;
  if (m_mode == kTyping || (m_mode == kClickWait && Skipping())) return engine::kIdleEveryCall;
  return engine::kIdleNothingDue;
}

void CMessageWindow::TypeStep() {
  // With m_speed 3, three updates count 3, 2, 1 down to 0 and the fourth types the next character.
  if (m_wait > 0) {
    --m_wait;
    return;
  }
  // A step that returns true hands over to the one for the new run state, so several codes and
  // whole runs can pass in one update.
  for (;;) {
    bool go_on = false;
    switch (m_runState) {
      case kCodes: go_on = RunCodes(); break;
      case kPlain: go_on = RunPlain(); break;
      default: go_on = RunInserted(); break;
    }
    if (!go_on) break;
  }
  Flush();
}

bool CMessageWindow::RunCodes() {
  engine::IMessageScript* s = Script();
  if (m_text.Left() == 0) {
    // A stream without its end code ends where its bytes do: the script's
    // wait would otherwise never end.
    EndRun();
    return false;
  }
  const uint8_t code = m_text.At(0);
  m_text.Skip(1);
  switch (code) {
    // Ends the hanging indent DrawSlotLine set. With nothing typed after it the cursor goes back
    // to the left edge too; otherwise the current line goes on and just the following lines start
    // at the left.
    case 0:
      if (m_x == m_lineStart) m_x = m_textRect.left;
      m_lineStart = m_textRect.left;
      m_status = 0;
      return true;
    case 1:
      // The text before the code keeps its colour when it is not drawn yet
      // (typing at once).
      Flush();
      // Low byte first: 0x10, 0x20, 0x30 give 0x302010. The fourth operand byte is skipped unread.
      m_textColor = static_cast<uint32_t>(m_text.At(0)) | static_cast<uint32_t>(m_text.At(1)) << 8 |
                    static_cast<uint32_t>(m_text.At(2)) << 16;
      m_text.Skip(4);
      return true;
    case 2:
      // A press during a voice clears m_clickWaits, so the remaining codes 2 of the run are passed
      // without stopping.
      if (m_clickWaits && !Skipping()) {
        BeginClickWait();
        return false;
      }
      return true;
    case 3: NewPage(); return true;
    case 4: {
      const int32_t k = m_text.At(0);
      m_text.Skip(1);
      DrawSlotLine(k);
      return true;
    }
    case 5: EndRun(); return false;
    case 6: return NewLine();
    case 7: m_text.Skip(1); return true;
    case 8: {
      // The number is taken even without a script, so that the next read starts at a code and not
      // inside the operand.
      const uint32_t n = m_text.TakeU32();
      if (s) s->MarkMessageRead(static_cast<int32_t>(n));
      return true;
    }
    case 9: {
      const std::string& slot = StringSlot(m_text.At(0));
      m_text.Skip(1);
      // m_insert is one byte longer than kInsertBytes, so the closing zero fits even when all 257
      // bytes are used.
      const size_t n = std::min(slot.size(), kInsertBytes);
      std::memcpy(m_insert.data(), slot.data(), n);
      m_insert[n] = 0;
      m_insertPos = 0;
      m_runState = kInserted;
      return true;
    }
    case 10: {
      // The variable's number is low byte first: bytes 5 and 1 name variable 261. Without a script
      // the number shown is 0.
      const int32_t var = static_cast<int32_t>(m_text.At(0) | m_text.At(1) << 8);
      const int32_t width = m_text.At(2);
      const int32_t style = m_text.At(3);
      m_text.Skip(4);
      const std::string number = engine::FullWidthNumber(s ? s->GetVariable(var) : 0, width, style);
      const size_t n = std::min(number.size(), kInsertBytes);
      std::memcpy(m_insert.data(), number.data(), n);
      m_insert[n] = 0;
      m_insertPos = 0;
      m_runState = kInserted;
      return true;
    }
    case 19: {
      char whole[engine::kVoiceOperandBytes + 1] = {};
      engine::ReadVoiceOperand(m_text, whole);
      std::memset(m_voiceName, 0, sizeof m_voiceName);
      std::memcpy(m_voiceName, whole, strnlen(whole, engine::kVoiceNameBytes));
      return true;
    }
    case 0xFF: m_runState = kPlain; return true;
    default: return true;  // 11-18 and the rest: single bytes, ignored
  }
}

// There are three results: true with a character, false with `ended` set at the run's end, and
// false with `ended` clear when a byte was dropped and the caller must ask again.
bool CMessageWindow::TakeChar(char out[3], bool& ended) {
  ended = false;
  out[0] = out[1] = out[2] = 0;
  if (m_runState == kPlain) {
    if (m_text.Left() == 0 || m_text.At(0) == 0) {
      // The closing zero is consumed here, so RunCodes continues with the byte after it.
      if (m_text.Left() > 0) m_text.Skip(1);
      ended = true;
      return false;
    }
    // The escape holds for the one character after the backslash.
    bool escape = false;
    return engine::TakeRunChar(m_text, out, escape, engine::FirstBranchOneByteTable(),
                               engine::Ctx().profile.backslash_escapes);
  }
  // The inserted string two bytes at a time; a pair whose second byte is
  // the zero ends it, its first byte drawn alone unless it leads a pair.
  const uint8_t a = static_cast<uint8_t>(m_insert[std::min(m_insertPos, kInsertBytes)]);
  const uint8_t b = static_cast<uint8_t>(m_insert[std::min(m_insertPos + 1, kInsertBytes)]);
  if (a == 0 || m_insertPos >= kInsertBytes) {
    ended = true;
    return false;
  }
  if (b == 0) {
    // Moving to the limit makes the next call report the end.
    m_insertPos = kInsertBytes;
    if (IsLead(a)) return false;
    out[0] = static_cast<char>(a);
    return true;
  }
  // Pairs are taken without a lead byte test: "ABC" comes out as "AB" and then "C".
  m_insertPos += 2;
  out[0] = static_cast<char>(a);
  out[1] = static_cast<char>(b);
  return true;
}

// Without a font or a surface the width is 0, so the cursor does not advance.
int32_t CMessageWindow::Width(const char* text) const {
  // The advance the drawing gives (the cell rule of the plain string).
  if (!m_font || !m_textSurface || !text || !*text) return 0;
  return m_textSurface->MeasureString(m_font.get(), text, m_font->Request().height, 0);
}

bool CMessageWindow::SpaceAt(size_t k) const {
  return m_text.At(k) == ' ' || (m_text.At(k) == 0x7F && m_text.At(k + 1) == ' ');
}

int32_t CMessageWindow::NextWordWidth() const {
  // The word at the read position as the run reader would give it, 0x7F
  // pairs joined in, up to the next space or the run's end.
  const engine::OneByteTable& table = engine::FirstBranchOneByteTable();
  const bool escapes = engine::Ctx().profile.backslash_escapes;
  std::string word;
  // This looks ahead without moving the stream; a word is measured up to about 256 bytes.
  for (size_t k = 0; word.size() < 256 && !SpaceAt(k);) {
    const uint8_t c = m_text.At(k);
    if (c == 0) break;
    if (c == 0x7F || (c == '\\' && escapes)) {
      if (m_text.At(k + 1) == 0) break;
      if (c == 0x7F)
        word.push_back(static_cast<char>(m_text.At(k + 1)));
      else if (const char* e = table.Char(m_text.At(k + 1)))
        word += e;
      k += 2;
    } else if (IsLead(c)) {
      if (m_text.At(k + 1) == 0) break;
      word.push_back(static_cast<char>(c));
      word.push_back(static_cast<char>(m_text.At(k + 1)));
      k += 2;
    } else {
      if (const char* e = table.Char(c)) word += e;
      ++k;
    }
  }
  return Width(word.c_str());
}

bool CMessageWindow::WrapsBefore(const char* ch) {
  // A line with nothing on it takes its first character whatever its width.
  if (m_x <= m_lineStart) return false;
  // A character may end exactly on the right edge. With the edge at 624, one 20 wide fits at x 604
  // and wraps at 605.
  return m_x + Width(ch) > m_textRect.right;
}

// One loop serves both run states; TakeChar and the space test look at m_runState.
bool CMessageWindow::RunPlain() { return RunInserted(); }

bool CMessageWindow::RunInserted() {
  const bool english = engine::Ctx().language == 1;
  for (;;) {
    char ch[3];
    bool ended = false;
    // The space must be recognised before TakeChar moves the stream past it.
    const bool space = english && m_runState == kPlain && SpaceAt(0);
    if (!TakeChar(ch, ended)) {
      if (ended) {
        m_runState = kCodes;
        return true;
      }
      continue;
    }
    if (space) {
      // With the edge at 624, x 560, a space of 10 and a word of 60 reach 630, so the line breaks
      // here instead of inside the word.
      if (m_x > m_lineStart && m_x + Width(ch) + NextWordWidth() > m_textRect.right) {
        // The wrap drops the spaces at it.
        while (SpaceAt(0)) m_text.Skip(m_text.At(0) == ' ' ? 1 : 2);
        // Nothing has to be held back for the wait: the space is dropped and the word is still in
        // the stream.
        if (!NewLine()) return false;
        continue;
      }
    }
    if (WrapsBefore(ch)) {
      if (!NewLine()) {
        // The character waits for the click: it begins the next page.
        m_piece.clear();
        // The character has already left the stream, so it is kept here until NextLine puts it on
        // the new page.
        m_pendingChar = ch;
        return false;
      }
    }
    if (m_piece.empty()) m_pieceX = m_x;
    m_piece += ch;
    m_x += Width(ch);
    ++m_shownChars;
    // Flushing from 126 bytes on leaves room for one more two-byte character below the limit of
    // 128.
    if (m_piece.size() + 2 >= kPieceBytes) Flush();
    // When no delay applies the loop simply goes on, and the run is typed within this update.
    if (Paced()) {
      m_wait = m_speed;
      return false;
    }
  }
}

void CMessageWindow::Flush() {
  if (m_piece.empty()) return;
  int32_t w = 0;
  // The text surface is composed by its alpha plane: the alpha form of the
  // string drawing fills it.
  if (m_textSurface && m_font)
    w = m_textSurface->DrawStringAlpha(m_pieceX, m_y, m_textColor, m_frameColors[1], m_font.get(),
                                       m_font->Request().height, m_piece.c_str(), m_shadow != 0);
  // NewPage does not mark the erased area while skipping; the first piece drawn afterwards shows
  // the whole area, blank part included.
  if (m_skipPagePending) {
    m_skipPagePending = 0;
    AddDirty(InnerRect());
  } else {
    AddDirty(plat::Rect{m_pieceX, m_y, m_pieceX + w, m_y + m_fontHeight + 5});
  }
  AppendBacklog(m_piece.c_str());
  m_piece.clear();
}

void CMessageWindow::AppendBacklog(const char* text) {
  if (!m_backlogOn) return;
  if (m_lineBytes == 0 && m_lineStart > m_textRect.left && text[0] != '\n') {
    // A line under a hanging indent begins with spaces up to it.
    const int32_t space = std::max(1, Width(" "));
    // An indent from 16 to 96 with spaces 10 wide gives 8 spaces. The minimum of 1 prevents a
    // division by zero when no width can be measured.
    const std::string pad(static_cast<size_t>((m_lineStart - m_textRect.left) / space), ' ');
    if (!pad.empty()) AppendLog(pad.c_str(), m_fontHeight, m_italic, 0, m_value, m_voiceName);
  }
  AppendLog(text, m_fontHeight, m_italic, 0, m_value, m_voiceName);
  if (text[0] != '\n') {
    const size_t room = kLineBufferBytes - 1;
    // With 70 bytes held, a piece of 20 adds its first 9; the rest is left out of this buffer but
    // is in the log.
    if (m_lineBuffer.size() < room) m_lineBuffer.append(text, std::min(std::strlen(text), room - m_lineBuffer.size()));
  }
}

// The slot's text is placed without a wrap test and cut at 127 bytes. Later lines then start where
// it ends, and an empty slot sets that indent at the cursor.
void CMessageWindow::DrawSlotLine(int32_t slot) {
  Flush();
  const std::string& text = StringSlot(slot);
  if (!text.empty()) {
    m_pieceX = m_x;
    m_piece = text.substr(0, kPieceBytes - 1);
    m_x += Width(m_piece.c_str());
    Flush();
  }
  m_lineStart = m_x;
}

bool CMessageWindow::NewLine() {
  Flush();
  if (m_backlogOn) AppendLog("\n", m_fontHeight, m_italic, 0, m_value, m_voiceName);
  m_status = 1;
  m_lineBuffer.clear();
  m_x = m_lineStart;
  m_y += m_fontHeight + 4;
  // With font height 20 lines are 24 apart and y + 46 must stay below the bottom: from 16 to 140,
  // lines stand at 16, 40, 64 and 88, and 112 is refused.
  if (m_y + 2 * m_fontHeight + 6 < m_textRect.bottom) return true;
  if (Skipping()) {
    NewPage();
    return true;
  }
  // Tells NextLine to open a new page; after a code 2 wait the text goes on where it stopped.
  m_pageWaitPending = 1;
  BeginClickWait();
  return false;
}

void CMessageWindow::NewPage() {
  // The last piece must reach the backlog before its page is erased and its message ends.
  Flush();
  if (m_textSurface) {
    engine::CSurface& t = *m_textSurface;
    t.Fill(0, 0, 0);
    if (t.m_alphaPlane)
      std::memset(t.m_alphaPlane, 0, static_cast<size_t>(t.m_alphaWidth) * static_cast<size_t>(t.m_alphaHeight));
  }
  if (Skipping())
    m_skipPagePending = 1;
  else
    AddDirty(InnerRect());
  if (m_backlogOn && m_lineBytes > 0) AppendLog("\n", m_fontHeight, m_italic, 0, m_value, m_voiceName);
  m_status = 0;
  m_x = m_lineStart = m_textRect.left;
  m_y = m_textRect.top;
  m_shownChars = 0;
  NotifyPageEnd();
}

void CMessageWindow::NotifyPageEnd() {
  if (m_backlogOn) BeginMessage();
}

void CMessageWindow::BeginClickWait() {
  Flush();
  m_mode = kClickWait;
  engine::IMessageWindowHost* h = Host();
  const bool sound = h && (h->IsVoicePlaying() || (h->HasSoundManager() && h->IsWaitSoundPlaying()));
  // The override cursor is set when neither a voice nor the wait sound plays; a missing host
  // counts as silence.
  if (!sound) {
    if (engine::CCursorSet* c = Cursors()) c->SetOverrideCursor(0);
  }
}

void CMessageWindow::NextLine() {
  if (m_mode != kClickWait) return;
  if (engine::CCursorSet* c = Cursors()) c->ClearOverrideCursor();
  m_mode = kTyping;
  m_wait = 0;
  // The page must change first, because the held character takes its place from the new cursor and
  // NewPage resets the character count. m_runState is untouched, so an interrupted run continues.
  if (m_pageWaitPending) {
    m_pageWaitPending = 0;
    NewPage();
  }
  if (!m_pendingChar.empty()) {
    m_pieceX = m_x;
    m_piece = m_pendingChar;
    m_x += Width(m_pendingChar.c_str());
    ++m_shownChars;
    m_pendingChar.clear();
  }
}

// Unlike EndRun, this drops the gathered characters undrawn and unlogged, and does not tell the
// script.
void CMessageWindow::CancelWait() {
  if (m_mode == kClickWait) {
    if (engine::CCursorSet* c = Cursors()) c->ClearOverrideCursor();
  }
  m_mode = kNone;
  m_runState = kCodes;
  m_pendingChar.clear();
  m_piece.clear();
}

void CMessageWindow::EndRun() {
  Flush();
  m_mode = kNone;
  m_runState = kCodes;
  // Called last, so a run begun from inside this call would not have its mode overwritten here.
  if (engine::IMessageScript* s = Script()) s->EndTextWait();
}

void CMessageWindow::AddDirty(const plat::Rect& r) { m_dirty = m_dirty.Empty() ? r : m_dirty.Union(r); }

void CMessageWindow::OnLButtonDown(int32_t x, int32_t y) {
  if (!m_open) return;
  engine::IMessageWindowHost* h = Host();
  // A press during a voice takes no capture; it just lifts the click waits for the rest of the
  // run.
  if ((m_mode == kTyping || m_mode >= kChoiceWait) && h && h->IsVoicePlaying()) {
    m_clickWaits = 0;
    return;
  }
  if (m_mode == kClickWait || m_mode == kChoicePick || (m_mode == kTyping && Skipping())) {
    m_captured = 1;
    if (h) h->SetMouseCapture(true);
  }
}

void CMessageWindow::OnLButtonUp(int32_t x, int32_t y) {
  const bool inside = x >= 0 && y >= 0 && x < 640 && y < 480;
  // The test covers the whole 640 x 480 screen, not the window; a captured release counts outside
  // it too.
  if (!m_open || !(inside || m_captured)) return;
  if (m_mode == kClickWait)
    NextLine();
  else if (m_mode == kTyping || m_mode == kChoiceWait) {
    // The rest of the run at once, on this tick.
    m_pause = 0;
    // Drops the delay already running; m_pause stays 0 for later characters until BeginRun sets it
    // again.
    m_wait = 0;
  }
  if (m_captured) {
    m_captured = 0;
    if (engine::IMessageWindowHost* h = Host()) h->SetMouseCapture(false);
  }
}

}  // namespace trenk2
