// The third layer of the second branch's message window: the backlog. What
// the window has shown goes into a ring of the last 512 lines (each run
// tagged with its font height and italic flag), laid out one page per
// message with each message 70 pixels below the last, the newest 100
// messages reachable, for the backlog screen through the holder.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "branch2/windows/message_frame_layer.h"
#include "windows/text_log_ring.h"

namespace branch2 {

// What the backlog screen reads of a page: the entry that starts its message.
using CLogPageEntry = engine::CTextLogLine;

// How a page is drawn: the text colour and the name's second colour
// (colour references), and the room kept under the speaker's name.
struct CLogPageStyle {
  uint32_t colour = 0xFFFFFFu;
  uint32_t nameShadow = 0u;
  int32_t nameGap = 2;
};

class CMessageLogLayer : public CMessageFrameLayer {
 public:
  static constexpr size_t kVoiceNameLength = engine::CTextLogLine::kVoiceNameBytes;
  static constexpr int32_t kMaxPages = 100;
  // A line break as the window hands it on.
  static constexpr const char* kLineBreak = "\n";

  explicit CMessageLogLayer(IPanelSurfaces* surfaces = nullptr);
  ~CMessageLogLayer() override;

  // A piece of shown text (or kLineBreak) with what it was shown in; the
  // voice name is kept to 13 characters (null: none). Both hand-offs are
  // virtual, so a window made over the layer (a test's) can watch them.
  virtual void Append(std::string_view text, int32_t font_height, uint8_t italic, int32_t face, uint8_t speaker,
                      const char* voice_name);
  // The message ends: the next line started begins a new one.
  virtual void EndMessage();

  // --- The backlog --------------------------------------------------------------------
  // True while at least two messages with text are in the ring.
  bool HasLogHistory() const { return m_ring.HasHistory(); }
  // Op 160: the ring emptied.
  void ClearLog();
  // The pages and the size table laid out anew.
  void Relayout() { m_ring.LayoutLines(); }
  int32_t GetPageCount() const { return m_ring.GetPageCount(); }
  // The previous current page (-1 before any).
  int32_t SetCurrentPage(int32_t page);
  int32_t CurrentPage() const { return m_ring.m_currentPage; }
  // Pages outside 0 .. count - 1 are refused.
  bool GetPageVoiceName(int32_t page, std::string& out) const { return m_ring.GetVoiceName(page, out); }
  bool GetPageEntry(int32_t page, CLogPageEntry& out) const { return m_ring.GetLine(page, out); }
  // Draws the page's lines onto `target` from (x, y), each run in the font
  // height and italic flag of its tag; when the message's face number is
  // above 0 the window's string slot of that number goes first as the
  // speaker's name, once one pixel right and down in the second colour and
  // once in place, and the lines follow below it. The lines keep the
  // layout's spacing. `bounds` (may be null) gets the area drawn.
  bool DrawPage(int32_t page, int32_t x, int32_t y, CAlphaSurface* target, const CLogPageStyle& style = {},
                plat::Rect* bounds = nullptr);
  const engine::CTextLogRing& Ring() const { return m_ring; }

  // Op 174: the log area and its set flag; the frame images fill the area
  // with their defaults only while the flag is off.
  void SetLogArea(const plat::Rect& area, uint8_t set);
  void SetDefaultLogArea(const plat::Rect& area);
  // Op 166: two spacing values, only kept.
  void SetLogSpacing(int32_t a, int32_t b);

  const plat::Rect& LogArea() const { return m_logArea; }
  bool LogAreaSet() const { return m_logAreaSet != 0; }
  int32_t LogSpacingA() const { return m_logSpacingA; }
  int32_t LogSpacingB() const { return m_logSpacingB; }

 protected:
  // The font of a run, made on first use.
  plat::Font* RunFont(int32_t height, bool italic);

  engine::CTextLogRing m_ring{kMaxPages};
  std::map<std::pair<int32_t, bool>, std::unique_ptr<plat::Font>> m_runFonts;
  plat::Rect m_logArea;
  uint8_t m_logAreaSet = 0;
  int32_t m_logSpacingA = 0;
  int32_t m_logSpacingB = 0;
};

}  // namespace branch2
