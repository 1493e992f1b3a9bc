// SORBE's plain string: one colour, no shadow, each character advancing by
// its width plus the spacing, the glyphs drawn into the mask too (opaque for
// any colour but black). Its characters: a byte below 0x80 is one; from 0x80
// on a character is two bytes on a surface with a mask, and the code page's
// length on one without. A byte of 0x80 or above right before the
// terminator is drawn alone.
#pragma once
#include <cstdint>

#include "graphics/surface.h"

namespace sorbe {

// Total advance; the cell size of the advance rule is the font's height.
int32_t DrawPlainString(engine::CSurface& surface, int32_t x, int32_t y, uint32_t colour, plat::Font* font,
                        int32_t spacing, const char* text);
// The same with the character split of a surface with a mask given
// (SORBE's is MaskedCharBytes; a surface without one splits by the code page).
int32_t DrawPlainString(engine::CSurface& surface, int32_t x, int32_t y, uint32_t colour, plat::Font* font,
                        int32_t spacing, const char* text, engine::CSurface::CharLengthRule masked_rule);

// The character split on a surface with a mask.
int32_t MaskedCharBytes(const char* p);

}  // namespace sorbe
