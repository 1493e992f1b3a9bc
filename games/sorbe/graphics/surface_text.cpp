/*
 * Draws a string in one colour, splitting it into characters by a rule that depends on whether the
 * surface has a mask.
 */
#include "games/sorbe/graphics/surface_text.h"

#include "platform/fonts.h"

namespace sorbe {

// A byte from 0x80 on is not the terminator, so p[1] can be read.
int32_t MaskedCharBytes(const char* p) { return static_cast<unsigned char>(p[0]) >= 0x80 && p[1] != 0 ? 2 : 1; }

int32_t DrawPlainString(engine::CSurface& surface, int32_t x, int32_t y, uint32_t colour, plat::Font* font,
                        int32_t spacing, const char* text) {
  return DrawPlainString(surface, x, y, colour, font, spacing, text, MaskedCharBytes);
}

int32_t DrawPlainString(engine::CSurface& surface, int32_t x, int32_t y, uint32_t colour, plat::Font* font,
                        int32_t spacing, const char* text, engine::CSurface::CharLengthRule masked_rule) {
  const int32_t cell = font ? font->Request().height : 0;
  // With another alpha mode, or a null rule, the code page decides even on a masked surface.
  const bool masked = surface.m_alphaMode == 0 && surface.HasMask();
  return surface.DrawStringSpacedBy(x, y, colour, font, cell, text, spacing,
                                    masked && masked_rule ? masked_rule : engine::CharBytes);
}

}  // namespace sorbe
