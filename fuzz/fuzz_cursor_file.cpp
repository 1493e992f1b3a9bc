// Cursor files from the game's data: any bytes are refused or read whole,
// never outside the buffer.
#include <cstddef>
#include <cstdint>

#include "windows/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::CursorPicture pic;
  if (engine::ParseCursorFile(data, size, pic) &&
      (pic.argb.size() != static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height) || pic.hot.x < 0 ||
       pic.hot.y < 0 || pic.hot.x >= pic.width || pic.hot.y >= pic.height))
    __builtin_trap();
  return 0;
}
