// Text on layers and panel surfaces with the layer manager's text settings:
// wrapped text, the coded text of the number-text command, and the plain
// strings of the panels and the text log. Fonts are made per call from the
// current language's font record.
#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/expansion_table.h"
#include "graphics/layer_manager.h"

namespace engine {

// Draws and measures strings with a font that lives for one call only: the unique_ptr frees it on
// return, so a change of language shows in the next operation. The setters change m_text, which
// later drawing reads. Layer drawing leaves the cutting and decoding to the shared text rules and
// repaints the rectangle they return; panel drawing writes to the caller's surface and reports its
// rectangle through out. Without make_font_ the surface calls receive a null font.
std::unique_ptr<plat::Font> CLayerManager::MakeTextFont(int32_t height, int32_t bold, int32_t italic) {
  const plat::FontRequest req = LayerTextFontRequest(ctx_, height, bold, italic);
  return make_font_ ? make_font_(req) : nullptr;
}

void CLayerManager::SetTextSize(int32_t height) { m_text.SetSize(height); }

void CLayerManager::SetTextStyle(int32_t bold, int32_t italic) { m_text.SetStyle(bold, italic); }

// The values are stored as given, even when out of range; the wrap and indent are clamped only
// when ForEachWrappedLine uses them.
void CLayerManager::SetTextLayout(int32_t wrap, int32_t first_indented, int32_t indent, int32_t max_length,
                                  bool antialiased) {
  m_text.SetLayout(wrap, first_indented, indent, max_length, antialiased);
}

// The lines and codes of graphics/layer_text_rules.h, drawn with the
// surface's text drawing; the area they cover is repainted.
void CLayerManager::DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) {
  CSurface* s = Layer(layer);
  if (!s || !text) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_text.height, m_text.bold, m_text.italic);
  // The drawing is the argument of RepaintLayerRect, so all lines are on the surface before the
  // repaint starts. The advance returned by the lambda is what widens the repainted area.
  RepaintLayerRect(layer, DrawWrappedLines(text, m_text, x, y, [&](int32_t at_x, int32_t at_y, const char* line) {
                     return s->DrawStringEx(at_x, at_y, m_text.ColorRef(), font.get(), m_text.height, line,
                                            m_text.antialias != 0);
                   }));
}

void CLayerManager::DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                                  const VariableReader& variables) {
  CSurface* s = Layer(layer);
  if (!s || !codes) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_text.height, m_text.bold, m_text.italic);
  // m_text goes in by reference and a colour code writes to it. ColorRef() is therefore read again
  // for every character: a new colour holds from the next character on and remains for later text
  // operations.
  RepaintLayerRect(layer, DrawCodedLine(codes, length, FirstBranchOneByteTable(), ctx_.language, variables, m_text, x,
                                        y, [&](int32_t at_x, int32_t at_y, const char* ch) {
                                          return s->DrawStringEx(at_x, at_y, m_text.ColorRef(), font.get(),
                                                                 m_text.height, ch, m_text.antialias != 0);
                                        }));
}

bool CLayerManager::DrawPanelText(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                  plat::Rect* out, int32_t height) {
  return DrawPanelTextEx(surface, x, y, text, antialias, out, height, 0, 0);
}

bool CLayerManager::DrawPanelTextEx(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                    plat::Rect* out, int32_t height, int32_t spacing, int32_t extra_height) {
  // On false nothing is drawn and *out keeps its former content.
  if (!surface || !text || !out) return false;
  std::unique_ptr<plat::Font> font = MakeTextFont(height, m_text.bold, m_text.italic);
  // The rectangle's width is counted from the bytes, not measured: 10 bytes at height 16 give 160
  // pixels. extra_height moves only the bottom edge.
  surface->DrawStringSpacedRgb(x, y, m_text.red, m_text.green, m_text.blue, font.get(), height, text, antialias,
                               spacing);
  *out = plat::Rect{x, y, x + static_cast<int32_t>(std::strlen(text)) * height, y + height + extra_height};
  return true;
}

bool CLayerManager::DrawPanelTextColored(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                         plat::Rect* out, int32_t height, uint32_t color, int32_t bold) {
  if (!surface || !text || !out) return false;
  // LayerTextFontRequest takes only values above 0 as bold, so any nonzero bold, -1 included, is
  // turned into 1 first.
  std::unique_ptr<plat::Font> font = MakeTextFont(height, bold != 0 ? 1 : 0, m_text.italic);
  // The colour is read as 0xRRGGBB, the reverse of ColorRef(): 0xFF8000 gives red 255, green 128,
  // blue 0. The colour in m_text is neither used nor changed.
  surface->DrawStringSpacedRgb(x, y, static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                               static_cast<uint8_t>(color), font.get(), height, text, antialias, 0);
  *out = plat::Rect{x, y, x + static_cast<int32_t>(std::strlen(text)) * height, y + height};
  return true;
}

// Builds the font as DrawPanelTextColored does, so equal height and bold measure with the font
// that would draw. A missing surface or text measures 0.
int32_t CLayerManager::MeasurePanelText(CSurface* surface, const char* text, int32_t height, int32_t spacing,
                                        int32_t bold) {
  if (!surface || !text) return 0;
  std::unique_ptr<plat::Font> font = MakeTextFont(height, bold != 0 ? 1 : 0, m_text.italic);
  return surface->MeasureString(font.get(), text, height, spacing);
}

}  // namespace engine
