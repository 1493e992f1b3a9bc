#include "windows/message_log_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"

namespace engine {

namespace {

// A colour reference as a red, green, blue value.
uint32_t RgbOf(uint32_t color_ref) {
  return (color_ref & 0xFFu) << 16 | (color_ref & 0xFF00u) | (color_ref >> 16 & 0xFFu);
}

}  // namespace

CMessageLogLayer::CMessageLogLayer() : CTextLogRing(kMaxPages) {}

CMessageLogLayer::~CMessageLogLayer() = default;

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

}  // namespace engine
