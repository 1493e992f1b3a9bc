// The records of selectable items and of their text labels, shared by the
// message window's choices and the item popup: 32 of each per window.
#pragma once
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

}  // namespace engine
