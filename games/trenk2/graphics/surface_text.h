// TRENK2's plain string: SORBE's (one colour, no shadow, each character
// advancing by its width plus the spacing, drawn into the mask too), but on
// every surface, with a mask or without, a byte of 0x80 or above takes the
// next byte with it only as a lead byte of the code page followed by a
// valid trail byte; otherwise it is drawn alone.
#pragma once
#include <cstdint>

#include "graphics/surface.h"

namespace trenk2 {

// Total advance; the cell size of the advance rule is the font's height.
int32_t DrawPlainString(engine::CSurface& surface, int32_t x, int32_t y, uint32_t colour, plat::Font* font,
                        int32_t spacing, const char* text);

}  // namespace trenk2
