// Words drawn into a demo's pictures when the demo is built, in the
// engine's own glyphs of the gothic face, for screens whose program draws
// no text of its own (the question and the buttons are the game's art).
#pragma once
#include <cstdint>

#include "fixtures/image_writer.h"
#include "platform/types.h"

namespace demo_ink {

constexpr uint32_t kInk = 0xFFFFFFFFu, kShadow = 0xFF101018u;

// The width of `utf8` at `size` pixels (0 without the face).
int32_t Width(const char* utf8, int32_t size);
// Draws `utf8` with its top left at x, y, inside `clip` only.
void Ink(fixtures::Picture& p, const plat::Rect& clip, int32_t x, int32_t y, const char* utf8, int32_t size,
         uint32_t colour);
// A label with a shadow, at x (or centred in `area` when x < 0), centred
// down `area`.
void Label(fixtures::Picture& p, const plat::Rect& area, int32_t x, const char* utf8, int32_t size,
           uint32_t colour = kInk);
// A frame `width` pixels wide just inside `r`.
void Outline(fixtures::Picture& p, const plat::Rect& r, uint32_t colour, int32_t width);

}  // namespace demo_ink
