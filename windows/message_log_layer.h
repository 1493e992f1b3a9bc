// The third layer of a message window: the text log, the last 512 lines
// written in the window, each with the font size and style of its runs, the
// face, a speaker number and the voice name of its message. The text
// interpreter feeds it; the backlog screen reads window 0's log by pages
// (one page per message, page 0 the oldest of at most 99).
//
// A line's text carries a tag before each run: a tab, the size in two
// decimal digits and the style (italic) in one.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "windows/message_frame_layer.h"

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

class CMessageLogLayer : public CMessageFrameLayer {
 public:
  static constexpr int32_t kLines = 512;
  static constexpr int32_t kMaxPages = 99;
  static constexpr int32_t kTagBytes = 4;

  CMessageLogLayer();
  ~CMessageLogLayer() override;

  // What the text interpreter tells the log; nothing here.
  virtual void LogText(const char* text) {}
  virtual void LogMessageStart() {}
  virtual void SetLogIndentPending(int32_t flag) {}

  // Appends each character of `text`; "\n" ends the line.
  void AppendLog(const char* text, int32_t size, int32_t style, int32_t face, uint8_t speaker, const char* voice);
  void BeginMessage();
  // Op 160.
  void ClearLog();
  void ResetLine(int32_t i);

  // The backlog's side; n is a page (0 = the oldest).
  void Relayout() { LayoutLines(); }
  void LayoutLines();
  int32_t GetPageCount() const { return m_lastPage + 1; }
  // The first line of page n, false for a page outside 0 .. last page.
  bool GetLine(int32_t n, CTextLogLine& out) const;
  bool GetVoiceName(int32_t n, std::string& out) const;
  // Draws page n onto `target` at (x, y): the speaker's name (the string
  // slot the face names) and the lines at `size` pixels (`spacing` more per
  // line); `color` and `shadow_color` are colour references. `bounds` gets
  // the area drawn.
  bool DrawMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds, int32_t size,
                   uint32_t color, uint32_t shadow_color, int32_t bold, int32_t spacing);
  bool HasLogHistory() override;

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
  static int32_t Next(int32_t i) { return (i + 1) % kLines; }
  // The line index of page n's first line, -1 outside the pages.
  int32_t PageLine(int32_t n) const;
  // Lines from the oldest to the one being written.
  int32_t LineCount() const { return (m_writeIndex - m_oldestIndex + kLines) % kLines + 1; }
  CTextLogLine& Line(int32_t i) { return m_lines[static_cast<size_t>(i)]; }
  const CTextLogLine& Line(int32_t i) const { return m_lines[static_cast<size_t>(i)]; }
};

// One run of a tagged log text.
struct LogRun {
  int32_t size = 0;
  bool styled = false;
  std::string text;
};
// The runs of a tagged text; text before the first tag has `size`, unstyled.
// A tab that does not start a whole tag counts as text.
std::vector<LogRun> SplitLogRuns(const std::string& text, int32_t size);
// The number of text bytes of a tagged text (tags excluded).
int32_t LogTextBytes(const std::string& text);

}  // namespace engine
