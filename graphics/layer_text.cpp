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

std::unique_ptr<plat::Font> CLayerManager::MakeTextFont(int32_t height, int32_t bold, int32_t italic) {
  const plat::FontRequest req = LayerTextFontRequest(ctx_, height, bold, italic);
  return make_font_ ? make_font_(req) : nullptr;
}

void CLayerManager::SetTextSize(int32_t height) {
  if (height >= 1) m_textHeight = height;
}

void CLayerManager::SetTextStyle(int32_t bold, int32_t italic) {
  m_textBold = bold;
  m_textItalic = italic;
}

void CLayerManager::SetTextLayout(int32_t wrap, int32_t first_indented, int32_t indent, int32_t max_length,
                                  bool antialiased) {
  m_wrapWidth = wrap;
  m_firstIndentedLine = first_indented;
  m_indentWidth = indent;
  m_maxTextLength = max_length;
  m_antialiasText = antialiased ? 1 : 0;
}

// The lines of graphics/layer_text_rules.h at a pitch of the height + 2;
// the area they cover, 2 pixels larger on every side, is repainted.
void CLayerManager::DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) {
  CSurface* s = Layer(layer);
  if (!s || !text) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_textHeight, m_textBold, m_textItalic);
  const uint32_t colour = MakeColorRef(m_textRed, m_textGreen, m_textBlue);
  const int32_t height = m_textHeight;
  int32_t widest = 0;
  const int32_t lines = ForEachWrappedLine(
      text, WrappedTextLayout{m_wrapWidth, m_firstIndentedLine, m_indentWidth, m_maxTextLength},
      [&](int32_t i, const char* line) {
        widest = std::max(widest, s->DrawStringEx(x, y + (height + 2) * i, colour, font.get(), height, line,
                                                  m_antialiasText != 0));
      });
  RepaintLayerRect(layer, plat::Rect{x - 2, y - 2, x + widest + 2, y + (height + 2) * lines + 2});
}

// The codes as graphics/layer_text_rules.h reads them, each character drawn
// at the running x; the line they cover is repainted.
void CLayerManager::DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                                  const VariableReader& variables) {
  CSurface* s = Layer(layer);
  if (!s || !codes) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_textHeight, m_textBold, m_textItalic);
  const int32_t start_x = x;
  CodedTextSink sink;
  sink.colour = [this](uint8_t r, uint8_t g, uint8_t b) {
    m_textRed = r;
    m_textGreen = g;
    m_textBlue = b;
  };
  sink.draw = [&](const char* ch, bool fixed) {
    const uint32_t old = SetFixedPitchMetrics(fixed ? 1 : 0);
    x += s->DrawStringEx(x, y, MakeColorRef(m_textRed, m_textGreen, m_textBlue), font.get(), m_textHeight, ch,
                         m_antialiasText != 0);
    SetFixedPitchMetrics(old);
  };
  ReadCodedText(codes, length, FirstBranchOneByteTable(), ctx_.language, variables, sink);
  RepaintLayerRect(layer, plat::Rect{start_x - 2, y - 2, x + 2, y + m_textHeight + 2});
}

bool CLayerManager::DrawPanelText(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                  plat::Rect* out, int32_t height) {
  return DrawPanelTextEx(surface, x, y, text, antialias, out, height, 0, 0);
}

bool CLayerManager::DrawPanelTextEx(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                    plat::Rect* out, int32_t height, int32_t spacing, int32_t extra_height) {
  if (!surface || !text || !out) return false;
  std::unique_ptr<plat::Font> font = MakeTextFont(height, m_textBold, m_textItalic);
  surface->DrawStringSpacedRgb(x, y, m_textRed, m_textGreen, m_textBlue, font.get(), height, text, antialias, spacing);
  *out = plat::Rect{x, y, x + static_cast<int32_t>(std::strlen(text)) * height, y + height + extra_height};
  return true;
}

bool CLayerManager::DrawPanelTextColored(CSurface* surface, int32_t x, int32_t y, const char* text, bool antialias,
                                         plat::Rect* out, int32_t height, uint32_t color, int32_t bold) {
  if (!surface || !text || !out) return false;
  std::unique_ptr<plat::Font> font = MakeTextFont(height, bold != 0 ? 1 : 0, m_textItalic);
  surface->DrawStringSpacedRgb(x, y, static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                               static_cast<uint8_t>(color), font.get(), height, text, antialias, 0);
  *out = plat::Rect{x, y, x + static_cast<int32_t>(std::strlen(text)) * height, y + height};
  return true;
}

int32_t CLayerManager::MeasurePanelText(CSurface* surface, const char* text, int32_t height, int32_t spacing,
                                        int32_t bold) {
  if (!surface || !text) return 0;
  std::unique_ptr<plat::Font> font = MakeTextFont(height, bold != 0 ? 1 : 0, m_textItalic);
  return surface->MeasureString(font.get(), text, height, spacing);
}

}  // namespace engine
