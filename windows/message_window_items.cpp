// The message window's item texts: up to 31 lines (items) typed side by side,
// one row each, under a header stream. The header's code 0x12 starts the
// items; each item reads its own codes and text runs with its own pen, one
// character per update each; an item that reaches its line's end waits, and
// when all of them wait, a click (or Ctrl) clears the page and they go on.
// When every item is used up the header goes on; its end ends the script's
// wait. Every read is bounded by the stream's length.
#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/message_window_host.h"
#include "engine/window_services.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "windows/message_window.h"
#include "windows/message_window_links.h"

namespace engine {

namespace {

using window_links::CtrlHeld;
using window_links::Script;

constexpr char kFullSpace[] = "\x81\x40";

// Whether an item's pen stands at the right edge. A line with nothing on it
// takes its first character whatever its width, so a text area narrower
// than one character cannot hold the items at a line end for ever.
bool AtRightEdge(int32_t pen_x, int32_t line_start, int32_t font_size, int32_t right) {
  return pen_x > line_start && int64_t{pen_x} + font_size > right;
}

}  // namespace

void CMessageWindow::SetItemText(const uint8_t* stream, int32_t length, int32_t n) {
  if (!m_windowOpen) {
    m_clickWaitsEnabled = 1;
    if (IMessageScript* s = Script()) s->EndTextWait();
    return;
  }
  // The header's entry is StartItemText's; numbers past the items name none.
  if (n < 0 || n >= kItems) return;
  m_itemStreams[static_cast<size_t>(n)].Assign(stream, length);
}

void CMessageWindow::StartItemText(const uint8_t* stream, int32_t length) {
  m_clickWaitsEnabled = 1;
  if (!m_windowOpen) {
    if (IMessageScript* s = Script()) s->EndTextWait();
    return;
  }
  m_itemStreams[kHeaderStream].Assign(stream, length);
  m_typing = 1;
  m_delayCounter = 0;
  m_waitState = kItemTyping;
  if (m_textRect.Empty()) {
    ResetTextRect();
    m_pageOriginSet = 1;
  }
  // A run cut short before (a new scenario) leaves nothing behind.
  m_itemsStarted = 0;
  m_newPagePending = 0;
  m_itemWaiting.fill(0);
  m_itemLineEnded.fill(0);
  for (size_t i = 0; i < static_cast<size_t>(kItems); ++i) {
    m_itemStates[i] = kItemCodes;
    const int64_t y = m_textArea.top + int64_t{m_fontSize + 4} * (static_cast<int64_t>(i) - 1);
    m_itemPens[i] = plat::Point{m_textArea.left, static_cast<int32_t>(std::clamp<int64_t>(y, -(1 << 30), 1 << 30))};
    m_itemLineStarts[i] = m_textArea.left;
    m_itemLineTexts[i].clear();
  }
}

void CMessageWindow::UpdateItemText() {
  if (m_delayCounter > 0) {
    --m_delayCounter;  // counted in updates
    return;
  }
  m_delayCounter = IsSkipRequested() ? 0 : m_charDelay;
  if (m_newPagePending) {
    NewPage();
    m_newPagePending = 0;
  }
  const TextStream& header = m_itemStreams[kHeaderStream];
  // One pass over the items; whenever one of them ends a step of its own
  // (a line end, a run's start or end) the pass starts again.
  for (bool again = true; again;) {
    again = false;
    // The header's end closes the text once its items are done: items started
    // by the header's last byte are still typed.
    if (header.remaining <= 0 && !m_itemsStarted) {
      EndTextWait();
      return;
    }
    if (!m_itemsStarted) {
      if (RunItemHeaderCodes()) return;
      break;
    }
    for (int32_t i = 0; i < kItems && !again; ++i) {
      const size_t k = static_cast<size_t>(i);
      const bool free = !m_itemLineEnded[k] && !m_itemWaiting[k];
      switch (m_itemStates[k]) {
        case kItemCodes: again = RunItemCodes(i); break;
        case kItemRun: again = free && TypeItemChar(i); break;
        case kItemInsert: again = free && TypeItemInsertChar(i); break;
        default: break;
      }
    }
  }
  m_itemLineEnded.fill(0);
  bool typing = false, has_text = false;
  for (size_t i = 0; i < static_cast<size_t>(kItems); ++i) {
    if (m_itemStreams[i].remaining <= 0) continue;
    has_text = true;
    if (!m_itemWaiting[i]) typing = true;
  }
  if (typing) return;  // the items go on at the next update
  if (has_text) {
    // Every item with text left waits at its line's end.
    if (!IsSkipRequested()) {
      BeginItemWait();
    } else {
      m_itemWaiting.fill(0);
      m_newPagePending = 1;
    }
  }
  LogItemLines();
  if (!has_text) m_itemsStarted = 0;  // the header goes on
}

void CMessageWindow::UpdateItemWait() {
  if (CtrlHeld()) ReleaseItemWait();
}

void CMessageWindow::ReleaseItemWait() {
  m_waitState = kItemTyping;
  bool any = false;
  for (uint8_t& w : m_itemWaiting) {
    any = any || w != 0;
    w = 0;
  }
  if (any) m_newPagePending = 1;
}

void CMessageWindow::BeginItemWait() {
  m_waitState = kItemWait;
  ShowWaitCursor();
}

bool CMessageWindow::RunItemHeaderCodes() {
  TextStream& h = m_itemStreams[kHeaderStream];
  while (h.remaining > 0) {
    const uint8_t code = h.At(0);
    h.Skip(1);
    switch (code) {
      case 0x02:
        if (m_clickWaitsEnabled && !IsSkipRequested()) {
          BeginItemWait();
          return true;
        }
        break;
      case 0x03: NewPage(); break;
      case 0x08: MarkMessageRead(h.TakeU32()); break;
      case 0x11: {
        const int32_t n = static_cast<int32_t>(h.TakeU32());
        ShowFace(n, true);
        m_faceNumber = n;
        break;
      }
      case 0x12:
        m_itemsStarted = 1;
        return true;
      case 0x13: ReadVoiceName(h); break;
      default: break;  // no effect, no operands
    }
  }
  return false;
}

bool CMessageWindow::RunItemCodes(int32_t i) {
  const size_t k = static_cast<size_t>(i);
  TextStream& s = m_itemStreams[k];
  while (s.remaining > 0) {
    const uint8_t code = s.At(0);
    s.Skip(1);
    switch (code) {
      case 0x00:
        if (m_itemPens[k].x == m_itemLineStarts[k]) m_itemPens[k].x = m_textArea.left;
        m_itemLineStarts[k] = m_textArea.left;
        break;
      case 0x04: {
        const int32_t slot = s.At(0);
        s.Skip(1);
        DrawItemStringSlot(i, slot);
        break;
      }
      case 0x06: EndItemLine(i); return true;
      case 0x09: {
        const char* text = WindowString(s.At(0));
        s.Skip(1);
        auto& insert = m_itemInserts[k];
        insert.fill(0);
        if (text) std::memcpy(insert.data(), text, strnlen(text, kInsertBytes));
        m_itemInsertPos[k] = 0;
        m_itemStates[k] = kItemInsert;
        return true;
      }
      case 0xFF: m_itemStates[k] = kItemRun; return true;
      default: break;
    }
  }
  return false;
}

bool CMessageWindow::TypeItemChar(int32_t i) {
  const size_t k = static_cast<size_t>(i);
  TextStream& s = m_itemStreams[k];
  int32_t written = 0;
  bool escape = false;
  for (;;) {
    if ((!ShouldSkipWait() && written >= 1) || s.remaining <= 0) {
      m_itemLineEnded[k] = 1;
      return false;
    }
    if (s.At(0) == 0) {
      s.Skip(1);
      m_itemStates[k] = kItemCodes;
      return true;
    }
    plat::Point& pen = m_itemPens[k];
    if (AtRightEdge(pen.x, m_itemLineStarts[k], m_fontSize, m_textRect.right)) {
      EndItemLine(i);
      return true;
    }
    const bool prefixed = s.At(0) == 0x7F;
    char ch[3];
    if (!TakeRunChar(s, ch, escape)) continue;
    escape = false;
    DrawItemText(pen.x, pen.y + 2, ch, i);
    ++written;
    // A one-byte character of its own takes half a cell.
    if (prefixed && pen.x > 16) pen.x -= m_fontSize / 2;
  }
}

bool CMessageWindow::TypeItemInsertChar(int32_t i) {
  const size_t k = static_cast<size_t>(i);
  const auto& insert = m_itemInserts[k];
  size_t& at = m_itemInsertPos[k];
  int32_t written = 0;
  for (;;) {
    if (!ShouldSkipWait() && written >= 1) {
      m_itemLineEnded[k] = 1;
      return false;
    }
    if (at >= kInsertBytes || insert[at] == 0) {
      m_itemStates[k] = kItemCodes;
      return true;
    }
    plat::Point& pen = m_itemPens[k];
    if (AtRightEdge(pen.x, m_itemLineStarts[k], m_fontSize, m_textRect.right)) {
      EndItemLine(i);
      return true;
    }
    char ch[3] = {insert[at], insert[at + 1], 0};
    if (ch[1] == 0 && static_cast<uint8_t>(ch[0]) > 0x80) {
      at += 1;  // a lone lead byte at the end has no character
      continue;
    }
    at += ch[1] ? 2 : 1;
    DrawItemText(pen.x, pen.y + 2, ch, i);
    ++written;
  }
}

void CMessageWindow::DrawItemText(int32_t x, int32_t y, const char* text, int32_t i) {
  const size_t k = static_cast<size_t>(i);
  CountVisibleChars(text);
  m_itemLineTexts[k] += text;
  const int32_t w = DrawTextAt(x, y, text);
  m_itemPens[k].x = x + w;
  if (m_fullRepaintPending) {
    m_fullRepaintPending = 0;
    AddToRegion(plat::Rect{m_textArea.left, m_textArea.top, m_textArea.right + 5, m_textArea.bottom});
  } else {
    AddToRegion(plat::Rect{x, y, x + w + m_fontSize, y + m_fontSize});
  }
}

void CMessageWindow::DrawItemStringSlot(int32_t i, int32_t slot) {
  const char* text = WindowString(slot);
  if (!text) return;
  const size_t k = static_cast<size_t>(i);
  DrawItemText(m_textArea.left, m_itemPens[k].y + 2, text, i);
  m_itemLineStarts[k] = m_itemPens[k].x;
}

void CMessageWindow::EndItemLine(int32_t i) {
  const size_t k = static_cast<size_t>(i);
  m_itemPens[k].x = m_itemLineStarts[k];
  m_itemWaiting[k] = 1;
  m_itemLineEnded[k] = 1;
}

void CMessageWindow::LogItemLines() {
  // One log line per item 1..31, empty ones too.
  std::string work;
  for (size_t i = 1; i < static_cast<size_t>(kItems); ++i) {
    work += m_itemLineTexts[i];
    work += '\n';
  }
  if (Ctx().app.m_textLogEnabled) LogText(work.c_str());
  for (size_t i = 0; i < static_cast<size_t>(kItems); ++i) {
    std::string& line = m_itemLineTexts[i];
    line.clear();
    // The next line starts with the item's indent in full-width spaces.
    const int64_t indent = int64_t{m_itemLineStarts[i]} - m_textArea.left;
    if (m_fontSize <= 0) continue;
    for (int64_t covered = 0; covered < indent && line.size() < 1024; covered += m_fontSize) line += kFullSpace;
  }
}

}  // namespace engine
