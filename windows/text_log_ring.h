// The ring of the last 512 lines a message window has written, with no
// surface of its own: each line's text carries a tag before each run (a
// tab, the font height in two decimal digits, the italic flag in one), and
// the lines are laid out in pages, one page per complete message. The
// message windows' log layers of both branches keep one; they differ only
// in how many pages the backlog reaches.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct CTextLogLine {
  static constexpr size_t kVoiceNameBytes = 13;

  uint8_t first_line = 0;
  uint8_t message_start = 0;
  int32_t size = 12;
  int32_t height = 12;
  int32_t y = 0;
  std::string text;
  uint8_t style = 0;
  int32_t face = 0;
  uint8_t speaker = 0;
  char voice[kVoiceNameBytes + 1] = {};  // at most 13 bytes and a terminator

  bool IsMessageStart() const { return first_line == 1 || message_start == 1; }
};

// A (font height, italic) pair met in the log's tags.
struct CLogTextSize {
  int32_t size = 0;
  uint8_t italic = 0;
  bool operator==(const CLogTextSize& o) const { return size == o.size && italic == o.italic; }
};

class CTextLogRing {
 public:
  static constexpr int32_t kLines = 512;
  static constexpr int32_t kTagBytes = 4;
  static constexpr int32_t kMaxSizes = 32;
  // The bytes of a line's text the layout reads for the size table.
  static constexpr size_t kSizeScanBytes = 255;

  // How a program's log starts a line and grows its height. KOLVEN's: size
  // 12, the height the size less 10. TRENK2's: size 20, the height the size
  // of a character whose size is not the start size.
  struct LogSettings {
    int32_t start_size = 12;
    bool height_from_other_sizes = false;
  };

  // `max_pages`: how many of the newest messages the pages reach.
  explicit CTextLogRing(int32_t max_pages) : CTextLogRing(max_pages, LogSettings{}) {}
  CTextLogRing(int32_t max_pages, LogSettings settings);
  const LogSettings& RingSettings() const { return m_settings; }

  // Appends each character of `text`; "\n" ends the line. Heights are
  // tagged within 0-99 (a tag has room for two digits); a tab of the text
  // is logged as a space, so it is never read as a tag.
  void AppendLog(const char* text, int32_t size, int32_t style, int32_t face, uint8_t speaker, const char* voice);
  // The next line started begins a message; the line being written is
  // marked at once.
  void BeginMessage();
  void ClearLog();
  void ResetLine(int32_t i);

  // Lays the lines out: each message start 70 pixels further down, the
  // pages, and the table of the sizes met.
  void LayoutLines();
  int32_t GetPageCount() const { return m_lastPage + 1; }
  // The first line of page n, false for a page outside 0 .. last page.
  bool GetLine(int32_t n, CTextLogLine& out) const;
  bool GetVoiceName(int32_t n, std::string& out) const;
  // True when at least two messages with text are in the ring.
  bool HasHistory() const;
  // The distinct (size, italic) pairs of the last layout, at most 32.
  const std::vector<CLogTextSize>& SizeTable() const { return m_sizeTable; }
  int32_t MaxPages() const { return m_maxPages; }
  // The line index of page n's first line, -1 outside the pages.
  int32_t PageLine(int32_t n) const;
  static int32_t Next(int32_t i) { return (i + 1) % kLines; }

  std::vector<CTextLogLine> m_lines;
  int32_t m_lineBytes = 0;
  int32_t m_writeIndex = 0;
  int32_t m_oldestIndex = 0;
  uint8_t m_messageStartPending = 0;
  std::array<int32_t, kLines> m_messageTable{};
  int32_t m_messageCount = 0;
  int32_t m_lastPage = 0;
  int32_t m_firstOffset = 0;
  int32_t m_currentPage = 0;

 protected:
  // Lines from the oldest to the one being written.
  int32_t LineCount() const { return (m_writeIndex - m_oldestIndex + kLines) % kLines + 1; }
  CTextLogLine& Line(int32_t i) { return m_lines[static_cast<size_t>(i)]; }
  const CTextLogLine& Line(int32_t i) const { return m_lines[static_cast<size_t>(i)]; }
  bool HasRing() const { return m_lines.size() == static_cast<size_t>(kLines); }

 private:
  // Reads a line's first bytes: adds its sizes to the table and answers
  // whether it holds a character.
  bool ScanSizes(const std::string& text);

  int32_t m_maxPages;
  LogSettings m_settings;
  std::vector<CLogTextSize> m_sizeTable;
};

// One run of a tagged log text.
struct LogRun {
  int32_t size = 0;
  bool styled = false;
  std::string text;
};
// Whether a whole tag (a tab and three digits) starts at `at`.
bool LogTagAt(const std::string& text, size_t at);
// The runs of a tagged text; text before the first tag has `size`, unstyled.
// A tab that does not start a whole tag counts as text.
std::vector<LogRun> SplitLogRuns(const std::string& text, int32_t size);
// The number of text bytes of a tagged text (tags excluded).
int32_t LogTextBytes(const std::string& text);

}  // namespace engine
