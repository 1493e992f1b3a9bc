// Cursor files as the scenario's data holds them, read from memory: static
// cursors (an icon-style directory with hot spots and BMP images with colour
// and mask planes at 1, 4, 8, 24 or 32 bits) and animated cursors (a RIFF
// "ACON" file whose frames are static cursors; the first frame is used).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace engine {

struct CursorPicture {
  int32_t width = 0;
  int32_t height = 0;
  plat::Point hot;
  std::vector<uint32_t> argb;  // width x height, top row first, straight alpha
};

// False for anything that is not a well-formed cursor file; never reads
// outside `data`.
bool ParseCursorFile(const uint8_t* data, size_t size, CursorPicture& out);

}  // namespace engine
