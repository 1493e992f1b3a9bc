#include "windows/message_log_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"

namespace engine {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole tag at `at`: a tab and three digits.
bool TagAt(const std::string& text, size_t at) {
  return at + CMessageLogLayer::kTagBytes <= text.size() && text[at] == '\t' && IsDigit(text[at + 1]) &&
         IsDigit(text[at + 2]) && IsDigit(text[at + 3]);
}

// A colour reference as a red, green, blue value.
uint32_t RgbOf(uint32_t color_ref) {
  return (color_ref & 0xFFu) << 16 | (color_ref & 0xFF00u) | (color_ref >> 16 & 0xFFu);
}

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
  IPanelLayers* layers = Ctx().windows.layers;
  if (!target || first < 0 || !layers) return false;
  m_currentPage = n;
  const uint32_t rgb = RgbOf(color), shadow_rgb = RgbOf(shadow_color);
  plat::Rect drawn;
  // Each text goes down twice: its shadow one pixel down and right, then itself.
  auto draw = [&](int32_t at_x, int32_t at_y, const char* text, int32_t height, bool antialias, int32_t weight) {
    plat::Rect r;
    if (layers->DrawPanelTextColored(target, at_x + 1, at_y + 1, text, antialias, &r, height, shadow_rgb, weight))
      drawn = drawn.Union(r);
    if (layers->DrawPanelTextColored(target, at_x, at_y, text, antialias, &r, height, rgb, weight))
      drawn = drawn.Union(r);
  };
  const CTextLogLine& head = Line(first);
  // Faces 1..255 name the string slot of the speaker; a face number beyond
  // the slots has no name.
  if (head.face > 0 && head.face < kStringSlots) {
    layers->SetTextStyle(1, 0);
    if (const char* name = WindowString(head.face)) draw(x, y, name, size, false, 1);
  }
  layers->SetTextStyle(0, 0);
  const int32_t step = size + spacing;
  const int32_t end = Next(m_writeIndex);
  for (int32_t i = first; i != end; i = Next(i)) {
    const CTextLogLine& line = Line(i);
    if (i != first && line.IsMessageStart()) break;
    y += step;
    int32_t cx = x;
    for (const LogRun& run : SplitLogRuns(line.text, 22)) {
      layers->SetTextStyle(0, run.styled ? 1 : 0);
      const int32_t height = run.size * size / 22;
      // Characters one at a time, each advancing by the run's own width.
      for (size_t k = 0; k < run.text.size();) {
        const int bytes = GetSjisCharByteCount(run.text.c_str() + k);
        const char ch[3] = {run.text[k], bytes == 2 ? run.text[k + 1] : '\0', '\0'};
        draw(cx, y, ch, height, height >= 19, bold);
        cx += (run.size - 10) * bytes / 2;
        k += static_cast<size_t>(bytes);
      }
    }
  }
  layers->SetTextStyle(m_bold, m_italic);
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
