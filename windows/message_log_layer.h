// The third layer of a message window: the text log, the last 512 lines
// written in the window, each with the font size and style of its runs, the
// face, a speaker number and the voice name of its message. The text
// interpreter feeds it; the backlog screen reads window 0's log by pages
// (one page per message, page 0 the oldest of at most 99).
//
// A line's text carries a tag before each run: a tab, the size in two
// decimal digits and the style (italic) in one.
#pragma once
#include <cstdint>
#include <string>

#include "windows/message_frame_layer.h"
#include "windows/text_log_ring.h"

namespace engine {

class CMessageLogLayer : public CMessageFrameLayer, public CTextLogRing {
 public:
  static constexpr int32_t kMaxPages = 99;

  CMessageLogLayer();
  ~CMessageLogLayer() override;

  // What the text interpreter tells the log; nothing here.
  virtual void LogText(const char* text) {}
  virtual void LogMessageStart() {}
  virtual void SetLogIndentPending(int32_t flag) {}

  // The backlog's side; n is a page (0 = the oldest).
  void Relayout() { LayoutLines(); }
  // Draws page n onto `target` at (x, y): the speaker's name (the string
  // slot the face names) and the lines at `size` pixels (`spacing` more per
  // line); `color` and `shadow_color` are colour references. `bounds` gets
  // the area drawn.
  bool DrawMessage(int32_t n, int32_t x, int32_t y, CSurface* target, plat::Rect* bounds, int32_t size,
                   uint32_t color, uint32_t shadow_color, int32_t bold, int32_t spacing);
  bool HasLogHistory() override { return HasHistory(); }
};

}  // namespace engine
