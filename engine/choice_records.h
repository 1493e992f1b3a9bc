// The records of a choice list, shared by the message windows' choices and
// the item popup: an item (a choosable entry with its place and state) and a
// text record (a label drawn beside the items in two colours).
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace engine {

struct CItemRecord {
  uint8_t used = 0;
  uint8_t state = 0;  // 0 normal, 1 highlighted, 2 pressed
  uint8_t iconRow = 0;
  int32_t x = 0;
  int32_t y = 0;
  std::string text;  // CP932
  plat::Rect rect;
};

struct CTextRecord {
  std::string text;  // CP932
  plat::Rect rect;
  uint32_t color1 = 0;
  uint32_t color2 = 0;
};

}  // namespace engine
