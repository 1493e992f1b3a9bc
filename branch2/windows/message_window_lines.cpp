// The message window's line set: up to 31 lines typed side by side under a
// header stream, each line one row of the text area with its own pen. The
// header's codes run first (click waits, pages, read marks, faces, the voice
// name) up to its code 18; then every line reads its own codes and runs,
// one character per line and step. A line that reaches the area's right
// edge, or its code 6, waits at its end; when every line with text left
// waits, a click or Ctrl clears the page and they go on. The delay counts
// update calls here. Every read is bounded by the stream's bytes.
#include <algorithm>
#include <cstring>

#include "branch2/windows/message_window.h"
#include "engine/engine_context.h"

namespace branch2 {

namespace {

constexpr char kFullSpace[] = "\x81\x40";

const engine::OneByteTable& RunTable() { return engine::SecondBranchOneByteTable(); }

}  // namespace

void CMessageWindow::SetLineStream(int32_t line, const uint8_t* stream, int32_t length) {
  if (!m_shown) {
    m_clickWaitsEnabled = 1;
    if (m_links) m_links->EndTextWait();
    return;
  }
  // Line 0 never takes a stream; numbers past the lines name none.
  if (line < 1 || line >= kLines) return;
  m_lineStreams[static_cast<size_t>(line)].Assign(stream, length);
}

void CMessageWindow::BeginLineSet(const uint8_t* stream, int32_t length) {
  m_clickWaitsEnabled = 1;
  if (!m_shown) {
    if (m_links) m_links->EndTextWait();
    return;
  }
  m_header.Assign(stream, length);
  m_mode = kLineTyping;
  m_delayEnabled = 1;
  m_delayCountdown = 0;
  if (m_textArea.Empty()) ResetTextArea();
  m_headerFinished = 0;
  m_pagePending = 0;
  for (size_t k = 0; k < static_cast<size_t>(kLines); ++k) {
    LineRecord& r = m_lineSet[k];
    r = LineRecord{};
    r.penX = r.startX = m_textArea.left;
    const int64_t y = int64_t{m_fontHeight + 4} * (static_cast<int64_t>(k) - 1) + m_textArea.top;
    r.y = static_cast<int32_t>(std::clamp<int64_t>(y, -(1 << 30), 1 << 30));
  }
  m_lineBuffer.clear();
}

plat::Point CMessageWindow::LinePen(int32_t line) const {
  const LineRecord& r = m_lineSet[static_cast<size_t>(line & 31)];
  return plat::Point{r.penX, r.y};
}

void CMessageWindow::ReleaseLineWait() {
  m_mode = kLineTyping;
  bool any = false;
  for (LineRecord& r : m_lineSet) {
    any = any || r.endReached;
    r.endReached = 0;
  }
  if (any) m_pagePending = 1;
}

void CMessageWindow::LineSetStep() {
  if (m_delayCountdown > 0) {
    --m_delayCountdown;  // update calls, not milliseconds
    return;
  }
  m_delayCountdown = SkipRequested() ? 0 : m_charDelay;
  if (m_pagePending) {
    m_pagePending = 0;
    PageStep();
  }
  if (!m_headerFinished) {
    // The header's end with its lines done: the script goes on.
    if (m_header.Left() == 0) {
      if (m_links) m_links->EndTextWait();
      m_mode = kIdle;
      return;
    }
    if (RunHeader()) return;
  }
  if (m_headerFinished) {
    // A step that used a code or changed its line's state starts the visit
    // over; one that showed its character (or has no bytes) moves on.
    for (bool again = true; again;) {
      again = false;
      for (int32_t k = 1; k < kLines && !again; ++k) {
        const LineRecord& r = m_lineSet[static_cast<size_t>(k)];
        if (m_lineStreams[static_cast<size_t>(k)].Left() == 0 || r.endReached || r.finished) continue;
        LineStep step = LineStep::kNext;
        switch (r.state) {
          case kLineCodes: step = LineCodes(k); break;
          case kLineTypes: step = LineType(k); break;
          case kLineInserts: step = LineInsert(k); break;
          default: break;
        }
        again = step == LineStep::kAgain;
      }
    }
  }
  bool typing = false, has_text = false;
  for (size_t k = 0; k < static_cast<size_t>(kLines); ++k) {
    LineRecord& r = m_lineSet[k];
    r.finished = 0;
    if (m_lineStreams[k].Left() == 0) continue;
    has_text = true;
    if (!r.endReached) typing = true;
  }
  if (typing) return;
  if (has_text) {
    if (!SkipRequested()) {
      m_mode = kLineWait;
      if (m_links && !m_links->IsWaitSoundPlaying() && !m_links->IsVoicePlaying()) m_links->SetOverrideCursor(0);
    } else {
      for (LineRecord& r : m_lineSet) r.endReached = 0;
      m_pagePending = 1;
    }
  }
  LineSetEnd();
  if (!has_text) m_headerFinished = 0;
}

// True when the call ends here (a click wait began).
bool CMessageWindow::RunHeader() {
  engine::TextStream& h = m_header;
  while (h.Left() > 0) {
    const uint8_t code = h.At(0);
    h.Skip(1);
    switch (code) {
      case 2:
        if (m_clickWaitsEnabled && !SkipRequested()) {
          m_mode = kLineWait;
          if (m_links && !m_links->IsWaitSoundPlaying() && !m_links->IsVoicePlaying()) {
            m_links->SetOverrideCursor(0);
          }
          return true;
        }
        break;
      case 3: PageStep(); break;
      case 8: ReadState(h.TakeU32()); break;
      case 17: {
        const int32_t n = static_cast<int32_t>(h.TakeU32());
        DrawFace(n, true);
        m_faceNumber = n;
        break;
      }
      case 18: m_headerFinished = 1; return false;
      case 19: {
        // Only the name is kept: no voice is stopped, loaded or played here.
        char whole[engine::kVoiceOperandBytes + 1];
        const size_t n = engine::ReadVoiceOperand(h, whole);
        std::memset(m_voiceName, 0, sizeof m_voiceName);
        std::memcpy(m_voiceName, whole, std::min(n, engine::kVoiceNameBytes));
        break;
      }
      default: break;  // no effect, no operands
    }
  }
  return false;
}

CMessageWindow::LineStep CMessageWindow::LineCodes(int32_t k) {
  LineRecord& r = m_lineSet[static_cast<size_t>(k)];
  engine::TextStream& s = m_lineStreams[static_cast<size_t>(k)];
  const uint8_t code = s.At(0);
  s.Skip(1);
  switch (code) {
    case 0: r.penX = r.startX = m_textArea.left; break;
    case 4: {
      const uint8_t slot = s.At(0);
      s.Skip(1);
      if (const char* text = WindowString(slot)) {
        r.penX = r.startX;
        DrawLineChar(k, text);
      }
      r.startX = r.penX;
      break;
    }
    case 6:
      r.finished = r.endReached = 1;
      r.penX = r.startX;
      break;
    case 9: {
      const uint8_t slot = s.At(0);
      s.Skip(1);
      const char* text = WindowString(slot);
      r.insert = text ? std::string(text, strnlen(text, kInsertBytes)) : std::string();
      r.insertPos = 0;
      r.state = kLineInserts;
      break;
    }
    case 0xFF: r.state = kLineTypes; break;
    default: break;  // no effect, no operands
  }
  return LineStep::kAgain;
}

// The next character would pass the area's right edge. A line with nothing
// on it takes its first character whatever its width, so a narrow area
// cannot hold the lines at their ends for ever.
bool CMessageWindow::LineAtEdge(const LineRecord& r, const char* ch) const {
  return r.penX > r.startX && int64_t{r.penX} + CharWidth(ch) > m_textArea.right;
}

void CMessageWindow::DrawLineChar(int32_t k, const char* ch) {
  LineRecord& r = m_lineSet[static_cast<size_t>(k)];
  const std::string piece(ch);
  CountColumns(piece);
  r.text += piece;
  const int32_t x = r.penX;
  const int32_t drawn = DrawText(x, r.y + 2, ch);
  r.penX += piece.size() <= 2 ? CharWidth(ch) : drawn;
  if (m_wholeAreaDirty) {
    m_wholeAreaDirty = 0;
    AddToRegion(plat::Rect{m_textArea.left, m_textArea.top, m_textArea.right + 5, m_textArea.bottom});
  } else {
    AddToRegion(plat::Rect{x, r.y, r.penX + m_fontHeight, r.y + m_fontHeight + 5});
  }
}

CMessageWindow::LineStep CMessageWindow::LineType(int32_t k) {
  LineRecord& r = m_lineSet[static_cast<size_t>(k)];
  engine::TextStream& s = m_lineStreams[static_cast<size_t>(k)];
  for (;;) {
    if (s.Left() == 0) return LineStep::kNext;
    if (s.At(0) == 0) {
      s.Skip(1);
      r.state = kLineCodes;
      return LineStep::kAgain;
    }
    char next[3];
    engine::PeekRunChar(s, next, RunTable());
    if (next[0] != 0 && LineAtEdge(r, next)) {
      r.finished = r.endReached = 1;
      r.penX = r.startX;
      return LineStep::kAgain;
    }
    const bool half = s.At(0) == 0x7F && !r.escape;
    char ch[3];
    if (!engine::TakeRunChar(s, ch, r.escape, RunTable())) continue;
    DrawLineChar(k, ch);
    // A half-width character takes half a cell.
    if (half && r.penX > 16) r.penX -= m_fontHeight / 2;
    if (DelayApplies()) {
      r.finished = 1;
      return LineStep::kNext;
    }
  }
}

CMessageWindow::LineStep CMessageWindow::LineInsert(int32_t k) {
  LineRecord& r = m_lineSet[static_cast<size_t>(k)];
  for (;;) {
    // Two bytes a character; a last single byte makes none.
    if (r.insertPos + 1 >= r.insert.size()) {
      r.state = kLineCodes;
      return LineStep::kAgain;
    }
    const char ch[3] = {r.insert[r.insertPos], r.insert[r.insertPos + 1], 0};
    if (LineAtEdge(r, ch)) {
      r.finished = r.endReached = 1;
      r.penX = r.startX;
      return LineStep::kAgain;
    }
    r.insertPos += 2;
    DrawLineChar(k, ch);
    if (DelayApplies()) {
      r.finished = 1;
      return LineStep::kNext;
    }
  }
}

// The lines' texts into the message line buffer, the save text and one log
// entry; the texts begin again, indented to their lines' starts.
void CMessageWindow::LineSetEnd() {
  int32_t last = 0;
  for (int32_t k = 1; k < kLines; ++k) {
    if (!m_lineSet[static_cast<size_t>(k)].text.empty()) last = k;
  }
  std::string joined;
  for (int32_t k = 1; k <= last; ++k) {
    const std::string& text = m_lineSet[static_cast<size_t>(k)].text;
    AppendLineBuffer(text);
    if (k > 1) joined += kLineBreak;
    joined += text;
  }
  if (!m_lineBuffer.empty() && m_links) {
    const bool spaced = m_lineBuffer.compare(0, 2, kFullSpace) == 0;
    const std::string save = m_lineBuffer.substr(spaced ? 2 : 0);
    m_links->SetSaveText(save.c_str());
    if (engine::Ctx().app.m_lineToSaveTitle) m_links->SetSaveTitle(save.c_str());
  }
  if (last > 0 && engine::Ctx().app.m_textLogEnabled) {
    const uint8_t speaker = engine::FindSpeaker(m_speakers, m_voiceName,
                                                strnlen(m_voiceName, engine::kVoiceNameBytes), m_defaultSpeaker);
    Append(joined, m_fontHeight, m_italic, m_faceNumber, speaker, m_voiceName);
  }
  const int32_t step = CharWidth(kFullSpace);
  for (LineRecord& r : m_lineSet) {
    r.text.clear();
    if (step <= 0) continue;
    const int64_t indent = int64_t{r.startX} - m_textArea.left;
    for (int64_t covered = 0; covered < indent && r.text.size() < 1024; covered += step) r.text += kFullSpace;
  }
}

}  // namespace branch2
