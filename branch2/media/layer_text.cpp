// Text on the second branch's layers: the wrapped text of the save slots'
// titles and the coded text of the number-text command, with the layer
// manager's text settings. The rules of both are the shared ones
// (graphics/layer_text_rules.h); what is this branch's own is the drawing.
// A layer is transparent until painted, so on a layer with an alpha plane
// the glyphs go into the colour and the plane (antialiased), and the text
// shows wherever the layer is blended through its alpha; a layer without a
// plane (a picture loaded without one) takes the glyphs into its colour,
// smoothed when the layout asks for it.
#include <algorithm>

#include "branch2/media/layer_manager.h"
#include "engine/engine_context.h"
#include "engine/expansion_table.h"
#include "engine/text_helpers.h"
#include "graphics/layer_text_rules.h"
#include "platform/fonts.h"

namespace branch2 {

std::unique_ptr<plat::Font> CLayerManager::MakeTextFont(int32_t height, int32_t bold, int32_t italic) {
  const plat::FontRequest req = engine::LayerTextFontRequest(ctx_, height, bold, italic);
  return make_font_ ? make_font_(req) : plat::Fonts().CreateFont(req);
}

int32_t CLayerManager::DrawLayerString(CAlphaSurface& layer, int32_t x, int32_t y, plat::Font* font, const char* text) {
  const uint32_t colour = m_text.ColorRef();
  if (layer.HasAlphaPlane()) return layer.DrawStringAntialiased(x, y, colour, 0, font, m_text.height, text, false);
  return layer.DrawStringPlain(x, y, colour, font, m_text.height, text, m_text.antialias != 0);
}

void CLayerManager::DrawTextOnLayer(int32_t layer, int32_t x, int32_t y, const char* text) {
  CAlphaSurface* s = Layer(layer);
  if (!s || !text) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_text.height, m_text.bold, m_text.italic);
  RepaintLayerRect(layer,
                   engine::DrawWrappedLines(text, m_text, x, y, [&](int32_t at_x, int32_t at_y, const char* line) {
                     return DrawLayerString(*s, at_x, at_y, font.get(), line);
                   }));
}

void CLayerManager::DrawCodedText(int32_t layer, int32_t x, int32_t y, const uint8_t* codes, int32_t length,
                                  const std::function<int32_t(int32_t)>& variables) {
  CAlphaSurface* s = Layer(layer);
  if (!s || !codes) return;
  std::unique_ptr<plat::Font> font = MakeTextFont(m_text.height, m_text.bold, m_text.italic);
  RepaintLayerRect(
      layer, engine::DrawCodedLine(codes, length, engine::SecondBranchOneByteTable(), ctx_.language, variables, m_text,
                                   x, y, [&](int32_t at_x, int32_t at_y, const char* ch) {
                                     return DrawLayerString(*s, at_x, at_y, font.get(), ch);
                                   }));
}

}  // namespace branch2
