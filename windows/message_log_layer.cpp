#include "windows/message_log_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "windows/panel_text.h"

namespace engine {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole tag at `at`: a tab and three digits.
bool TagAt(const std::string& text, size_t at) {
  return at + CMessageLogLayer::kTagBytes <= text.size() && text[at] == '\t' && IsDigit(text[at + 1]) &&
         IsDigit(text[at + 2]) && IsDigit(text[at + 3]);
}

void Widen(plat::Rect& bounds, const plat::Rect& r) { bounds = bounds.Union(r); }

// The log's runs are drawn one character at a time at the log's own advance.
class RunPainter {
 public:
  RunPainter(CSurface& target, uint32_t color, uint32_t shadow) : target_(target), color_(color), shadow_(shadow) {}

  // Draws `text` at (x, y) at `height`; returns the x after it, advancing
  // each character by `advance_per_byte2` x bytes / 2.
  int32_t Draw(int32_t x, int32_t y, const std::string& text, int32_t height, bool bold, bool italic,
               int32_t advance_per_byte2, plat::Rect& bounds) {
    std::unique_ptr<plat::Font> font = CreatePanelFont(height, bold, italic);
    const bool aa = height >= 19;
    for (size_t i = 0; i < text.size();) {
      const int n = GetSjisCharByteCount(text.c_str() + i);
      char ch[3] = {text[i], n == 2 ? text[i + 1] : '\0', '\0'};
      if (font) {
        Paint(x + 1, y + 1, ch, font.get(), height, shadow_, aa);
        Paint(x, y, ch, font.get(), height, color_, aa);
        Widen(bounds, plat::Rect{x, y, x + 1 + n * height / 2, y + 1 + height});
      }
      x += advance_per_byte2 * n / 2;
      i += static_cast<size_t>(n);
    }
    return x;
  }

 private:
  void Paint(int32_t x, int32_t y, const char* ch, plat::Font* font, int32_t height, uint32_t c, bool aa) {
    target_.DrawStringSpacedRgb(x, y, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                static_cast<uint8_t>(c >> 16), font, height, ch, aa, 0);
  }

  CSurface& target_;
  uint32_t color_;
  uint32_t shadow_;
};

}  // namespace

std::vector<LogRun> SplitLogRuns(const std::string& text, int32_t size) {
  std::vector<LogRun> runs;
  LogRun current{size, false, {}};
  for (size_t i = 0; i < text.size();) {
    if (TagAt(text, i)) {
      if (!current.text.empty()) runs.push_back(current);
      current.text.clear();
      current.size = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
      current.styled = text[i + 3] != '0';
      i += CMessageLogLayer::kTagBytes;
      continue;
    }
    current.text.push_back(text[i++]);
  }
  if (!current.text.empty()) runs.push_back(current);
  return runs;
}

int32_t LogTextBytes(const std::string& text) {
  int32_t n = 0;
  for (const LogRun& r : SplitLogRuns(text, 0)) n += static_cast<int32_t>(r.text.size());
  return n;
}

CMessageLogLayer::CMessageLogLayer() : m_lines(kLines) {}

CMessageLogLayer::~CMessageLogLayer() = default;

void CMessageLogLayer::ResetLine(int32_t i) {
  if (i < 0 || i >= kLines) return;
  Line(i) = CTextLogLine{};
}

void CMessageLogLayer::ClearLog() {
  m_lineBytes = 0;
  m_writeIndex = 0;
  m_oldestIndex = 0;
  m_messageStartPending = 0;
  for (int32_t i = 0; i < kLines; ++i) ResetLine(i);
}

void CMessageLogLayer::BeginMessage() {
  m_messageStartPending = 1;
  Line(m_writeIndex).message_start = 1;
}

void CMessageLogLayer::AppendLog(const char* text, int32_t size, int32_t style, int32_t face, uint8_t speaker,
                                 const char* voice) {
  if (!text) return;
  const uint8_t styled = style != 0 ? 1 : 0;
  for (const char* p = text; *p;) {
    const int n = GetSjisCharByteCount(p);
    CTextLogLine* line = &Line(m_writeIndex);
    if (m_lineBytes == 0) {
      line->message_start = m_messageStartPending;
      line->first_line = m_messageStartPending;
      line->size = line->height = size;
      line->text.clear();
      line->style = 0;
      line->face = face;
      line->speaker = speaker;
      std::memset(line->voice, 0, sizeof line->voice);
      if (voice) std::memcpy(line->voice, voice, strnlen(voice, CTextLogLine::kVoiceNameBytes));
      m_messageStartPending = 0;
    }
    if (n == 1 && *p == '\n') {
      m_writeIndex = Next(m_writeIndex);
      if (m_writeIndex == m_oldestIndex) m_oldestIndex = Next(m_oldestIndex);
      ResetLine(m_writeIndex);
      m_lineBytes = 0;
      ++p;
      continue;
    }
    if (m_lineBytes == 0 || size != line->size || styled != line->style) {
      // The tag holds two digits of size: sizes are kept within them.
      char tag[8];
      std::snprintf(tag, sizeof tag, "\t%02d%01d", std::clamp(size, 0, 99), styled);
      line->text += tag;
      line->size = size;
      line->style = styled;
    }
    // A tab in the text itself would read as a tag: it is logged as a space.
    if (n == 1 && *p == '\t')
      line->text.push_back(' ');
    else
      line->text.append(p, static_cast<size_t>(n));
    m_lineBytes += n;
    line->height = size - 10;
    p += n;
  }
}

void CMessageLogLayer::LayoutLines() {
  int32_t y = 2;
  int32_t seen = 1;
  int32_t count = 0;
  for (int32_t k = 0, i = m_oldestIndex, lines = LineCount(); k < lines; ++k, i = Next(i)) {
    CTextLogLine& line = Line(i);
    if (line.IsMessageStart()) {
      // A message with no text is folded into the next one.
      if (seen == 0 && count > 0) --count;
      y += 70;
      m_messageTable[static_cast<size_t>(count)] = i;
      ++count;
      seen = 0;
    }
    line.y = y;
    seen += LogTextBytes(line.text);
    y += line.height + 2;
  }
  // The newest message is still being written: it is not a page.
  m_messageCount = count - 1;
  if (m_messageCount < 2) {
    m_lastPage = 0;
    m_firstOffset = 0;
  } else {
    m_lastPage = std::min(m_messageCount, kMaxPages) - 1;
    m_firstOffset = m_messageCount - m_lastPage - 1;
  }
}

int32_t CMessageLogLayer::PageLine(int32_t n) const {
  if (n < 0 || n > m_lastPage) return -1;
  const int32_t at = m_firstOffset + n;
  if (at < 0 || at >= kLines) return -1;
  return m_messageTable[static_cast<size_t>(at)];
}

bool CMessageLogLayer::GetLine(int32_t n, CTextLogLine& out) const {
  const int32_t i = PageLine(n);
  if (i < 0) return false;
  out = Line(i);
  return true;
}

bool CMessageLogLayer::GetVoiceName(int32_t n, std::string& out) const {
  const int32_t i = PageLine(n);
  if (i < 0) return false;
  out.assign(Line(i).voice, strnlen(Line(i).voice, CTextLogLine::kVoiceNameBytes));
  return true;
}

bool CMessageLogLayer::DrawMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds,
                                   int32_t size, uint32_t color, uint32_t shadow_color, int32_t bold,
                                   int32_t spacing) {
  const int32_t first = PageLine(n);
  if (!target || first < 0) return false;
  m_currentPage = n;
  IPanelLayers* layers = Ctx().windows.layers;
  const int32_t step = size + spacing;
  RunPainter painter(*target, color, shadow_color);
  plat::Rect drawn;
  const CTextLogLine& head = Line(first);
  // Faces 1..255 name the string slot of the speaker; a face number beyond
  // the slots has no name.
  if (head.face > 0 && head.face < kStringSlots) {
    if (layers) layers->SetTextStyle(1, 0);
    if (const char* name = WindowString(head.face)) {
      PanelText style;
      style.height = size;
      style.bold = true;
      plat::Rect r;
      style.red = static_cast<uint8_t>(shadow_color);
      style.green = static_cast<uint8_t>(shadow_color >> 8);
      style.blue = static_cast<uint8_t>(shadow_color >> 16);
      DrawPanelString(*target, x + 1, y + 1, name, style, &r);
      style.red = static_cast<uint8_t>(color);
      style.green = static_cast<uint8_t>(color >> 8);
      style.blue = static_cast<uint8_t>(color >> 16);
      if (DrawPanelString(*target, x, y, name, style, &r)) Widen(drawn, r);
    }
  }
  if (layers) layers->SetTextStyle(0, 0);
  const int32_t end = Next(m_writeIndex);
  for (int32_t i = first; i != end; i = Next(i)) {
    const CTextLogLine& line = Line(i);
    if (i != first && line.IsMessageStart()) break;
    y += step;
    int32_t cx = x;
    for (const LogRun& run : SplitLogRuns(line.text, 22)) {
      const int32_t height = run.size * size / 22;
      cx = painter.Draw(cx, y, run.text, height, bold != 0, run.styled, run.size - 10, drawn);
    }
  }
  if (layers) layers->SetTextStyle(m_bold, m_italic);
  if (bounds) *bounds = drawn;
  return true;
}

bool CMessageLogLayer::HasLogHistory() {
  bool seen = false;
  int32_t count = 0;
  for (int32_t k = 0, i = m_oldestIndex, lines = LineCount(); k < lines; ++k, i = Next(i)) {
    const CTextLogLine& line = Line(i);
    if (!line.text.empty()) seen = true;
    if (line.IsMessageStart()) {
      if (seen && ++count >= 2) return true;
      seen = false;
    }
  }
  return false;
}

}  // namespace engine
