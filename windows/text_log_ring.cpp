/*
 * Keeps a message log in a ring of lines and turns it into pages. AppendLog writes characters into
 * the current line, with a tag wherever size or style changes, and SplitLogRuns reads those tags
 * back. LayoutLines walks from the oldest line to the current one and fills the message, page and
 * size tables. PageLine, GetLine and GetVoiceName answer from that layout, so it has to run again
 * after the log changes.
 */
#include "windows/text_log_ring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/text_helpers.h"

namespace engine {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool LogTagAt(const std::string& text, size_t at) {
  return at + CTextLogRing::kTagBytes <= text.size() && text[at] == '\t' && IsDigit(text[at + 1]) &&
         IsDigit(text[at + 2]) && IsDigit(text[at + 3]);
}

// A run is closed only when it has text, so of two tags in a row the last wins. Leaving out the
// leading tabs, 120AB201C gives AB at size 12 unstyled and C at size 20 styled.
std::vector<LogRun> SplitLogRuns(const std::string& text, int32_t size) {
  std::vector<LogRun> runs;
  LogRun current{size, false, {}};
  for (size_t i = 0; i < text.size();) {
    if (LogTagAt(text, i)) {
      if (!current.text.empty()) runs.push_back(current);
      current.text.clear();
      current.size = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
      current.styled = text[i + 3] != '0';
      i += CTextLogRing::kTagBytes;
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

// At least one page is kept, so LayoutLines cannot get a last page below 0.
CTextLogRing::CTextLogRing(int32_t max_pages, LogSettings settings)
    : m_lines(kLines), m_maxPages(std::max(max_pages, 1)), m_settings(settings) {
  for (int32_t i = 0; i < kLines; ++i) ResetLine(i);
}

void CTextLogRing::ResetLine(int32_t i) {
  if (i < 0 || i >= kLines || !HasRing()) return;
  CTextLogLine& line = Line(i);
  line = CTextLogLine{};
  line.size = line.height = m_settings.start_size;
}

void CTextLogRing::ClearLog() {
  m_lineBytes = 0;
  m_writeIndex = 0;
  m_oldestIndex = 0;
  m_messageStartPending = 0;
  for (int32_t i = 0; i < kLines; ++i) ResetLine(i);
}

void CTextLogRing::BeginMessage() {
  m_messageStartPending = 1;
  if (HasRing()) Line(m_writeIndex).message_start = 1;
}

void CTextLogRing::AppendLog(const char* text, int32_t size, int32_t style, int32_t face, uint8_t speaker,
                             const char* voice) {
  // Without a ring the text has nowhere to go.
  if (!text || !HasRing()) return;
  const uint8_t styled = style != 0 ? 1 : 0;
  for (const char* p = text; *p;) {
    // Characters are taken whole, so the second byte of a pair is not tested as a newline or tab.
    const int n = GetSjisCharByteCount(p);
    CTextLogLine* line = &Line(m_writeIndex);
    // m_lineBytes counts text without tags, so 0 means a fresh line. A lone newline passes here
    // too, and its empty line takes the pending message start.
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
      // A full ring gives up its oldest line: write 511 and oldest 0 become 0 and 1, and LineCount
      // stays 512.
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
      // The size is kept unclamped for the comparison above: 120 is tagged as 99, and the next
      // character of size 120 adds no new tag.
      line->size = size;
      line->style = styled;
    }
    // A tab in the text itself would read as a tag: it is logged as a space.
    if (n == 1 && *p == '\t')
      line->text.push_back(' ');
    else
      line->text.append(p, static_cast<size_t>(n));
    m_lineBytes += n;
    // The height is either the last character's size less 10, so 24 gives 14, or the last size
    // that is not the start size.
    if (!m_settings.height_from_other_sizes)
      line->height = size - 10;
    else if (size != m_settings.start_size)
      line->height = size;
    p += n;
  }
}

bool CTextLogRing::ScanSizes(const std::string& text) {
  // The cut can split a tag, whose bytes then count as characters.
  const std::string head = text.substr(0, kSizeScanBytes);
  bool character = false;
  // Unstyled 12 counts as the default size and is not put in the table.
  int32_t previous = 12;
  for (size_t i = 0; i < head.size();) {
    if (!LogTagAt(head, i)) {
      character = true;
      ++i;
      continue;
    }
    const CLogTextSize pair{(head[i + 1] - '0') * 10 + (head[i + 2] - '0'), uint8_t(head[i + 3] != '0' ? 1 : 0)};
    if ((pair.size != previous || pair.italic) && !(pair == CLogTextSize{12, 0}) &&
        m_sizeTable.size() < static_cast<size_t>(kMaxSizes) &&
        std::find(m_sizeTable.begin(), m_sizeTable.end(), pair) == m_sizeTable.end())
      m_sizeTable.push_back(pair);
    previous = pair.size;
    i += kTagBytes;
  }
  return character;
}

void CTextLogRing::LayoutLines() {
  m_sizeTable.clear();
  int32_t y = 2;
  // The first message start always counts.
  bool seen = true;
  int32_t count = 0;
  for (int32_t k = 0, i = m_oldestIndex, lines = HasRing() ? LineCount() : 0; k < lines; ++k, i = Next(i)) {
    CTextLogLine& line = Line(i);
    if (line.IsMessageStart()) {
      // A message with no text is replaced by the next start.
      if (!seen && count > 0) --count;
      // From y 2 the first start line lies at 72; with height 12 the line after it lies at 86.
      y += 70;
      m_messageTable[static_cast<size_t>(count)] = i;
      ++count;
      seen = false;
    }
    line.y = y;
    if (ScanSizes(line.text)) seen = true;
    y += line.height + 2;
  }
  // The newest message is still being written: it is not a page.
  m_messageCount = count - 1;
  if (m_messageCount < 2) {
    m_lastPage = 0;
    m_firstOffset = 0;
  } else {
    // With 10 complete messages and at most 4 pages, the last page is 3 and the offset 6, so pages
    // 0 to 3 are table entries 6 to 9.
    m_lastPage = std::min(m_messageCount, m_maxPages) - 1;
    m_firstOffset = m_messageCount - m_lastPage - 1;
  }
}

int32_t CTextLogRing::PageLine(int32_t n) const {
  if (n < 0 || n > m_lastPage || !HasRing()) return -1;
  const int32_t at = m_firstOffset + n;
  if (at < 0 || at >= kLines) return -1;
  return m_messageTable[static_cast<size_t>(at)];
}

bool CTextLogRing::GetLine(int32_t n, CTextLogLine& out) const {
  const int32_t i = PageLine(n);
  if (i < 0) return false;
  out = Line(i);
  return true;
}

bool CTextLogRing::GetVoiceName(int32_t n, std::string& out) const {
  const int32_t i = PageLine(n);
  if (i < 0) return false;
  out.assign(Line(i).voice, strnlen(Line(i).voice, CTextLogLine::kVoiceNameBytes));
  return true;
}

// A message start counts when its own line or one since the previous start has text. The ring is
// read directly, so no layout is needed.
bool CTextLogRing::HasHistory() const {
  bool seen = false;
  int32_t count = 0;
  for (int32_t k = 0, i = m_oldestIndex, lines = HasRing() ? LineCount() : 0; k < lines; ++k, i = Next(i)) {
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
