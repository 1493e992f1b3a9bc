/*
 * Draws through SORBE's plain string routine, passing engine::CharBytes as the rule for how many
 * bytes each character takes.
 */
#include "games/trenk2/graphics/surface_text.h"

#include "games/sorbe/graphics/surface_text.h"

namespace trenk2 {

int32_t DrawPlainString(engine::CSurface& surface, int32_t x, int32_t y, uint32_t colour, plat::Font* font,
                        int32_t spacing, const char* text) {
  return sorbe::DrawPlainString(surface, x, y, colour, font, spacing, text, engine::CharBytes);
}

}  // namespace trenk2
