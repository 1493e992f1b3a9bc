// The records of selectable items and of their text labels, shared by the
// message window's choices and the item popup: 32 of each per window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace engine {

// One selectable item. The message window's choices use the used byte, the
// state byte (as "highlighted"), the text and the rectangle; the item popup
// also the icon row and the icon position.
struct CItemRecord {
  enum State : uint8_t { kNormal = 0, kHighlighted = 1, kPressed = 2 };
  uint8_t used = 0;
  uint8_t state = kNormal;
  uint8_t icon_row = 0;
  int32_t x = 0;
  int32_t y = 0;
  std::string text;  // CP932
  plat::Rect rect;   // the owner's coordinates
};

// A text drawn beside the items: its place and its two colours (text and
// shadow, colour references 0x00BBGGRR).
struct CTextRecord {
  std::string text;  // CP932
  plat::Rect rect;
  uint32_t color = 0;
  uint32_t shadow_color = 0;
};

class RuntimeRandom;

// The choices' shared rules over a window's records (`items`, `n` of them).

// Exchanges the places (rectangles only) of the used records along Sattolo's
// walk: for i from the last used one down to the second, r = random mod i,
// and places i and r change. Each record keeps its text and index, and with
// two used records or more no record keeps its own place.
void ShuffleChoicePlaces(CItemRecord* items, size_t n, RuntimeRandom& random);

// The used record an arrow key (37..40) moves to from `current` (-1:
// nothing highlighted, then the used record nearest the top-left corner),
// judged by the top-left corners of the rectangles of records 0 to
// count - 1; -1 when there is none. A current record that is not used
// answers 0; a key that is not an arrow keeps `current`.
int32_t FindChoiceByArrow(const CItemRecord* items, size_t n, int32_t count, int32_t current, uint32_t key);

// A choice's background in a window `width` wide: with `bar`, a bar from
// x = 15 to width - 15 whose height is the font height rounded up to a
// multiple of 20, centred on the item's rectangle `r` in y; else `r`.
plat::Rect ChoiceBackgroundRect(const plat::Rect& r, int32_t font_height, int32_t width, bool bar);
// Where a text of `bytes` bytes goes in `r`: its top left, or, centred, a
// byte taken as half the font height wide.
plat::Point ChoiceTextAt(const plat::Rect& r, size_t bytes, int32_t font_height, bool centre);
// A text surface shows through its alpha plane (`plane`, width x height
// bytes, may be null): a background filled with `colour` is made opaque
// there; a black one stays see-through, as the cleared surface is.
void SetBackgroundAlpha(uint8_t* plane, int32_t width, int32_t height, const plat::Rect& box, uint32_t colour);

}  // namespace engine
