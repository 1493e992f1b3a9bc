// Cursor files from the game's data: any bytes are refused or read whole,
// never outside the buffer.
#include <cstddef>
#include <cstdint>

#include "windows/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::CursorFrames cursor;
  if (!engine::ParseCursorFile(data, size, cursor)) return 0;
  if (cursor.frames.empty() || cursor.steps.empty()) __builtin_trap();
  for (const engine::CursorPicture& pic : cursor.frames)
    if (pic.argb.size() != static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height) || pic.hot.x < 0 ||
        pic.hot.y < 0 || pic.hot.x >= pic.width || pic.hot.y >= pic.height)
      __builtin_trap();
  for (const plat::CursorStep& s : cursor.steps)
    if (s.frame < 0 || static_cast<size_t>(s.frame) >= cursor.frames.size()) __builtin_trap();
  // The timeline the window plays never names another frame.
  plat::CursorTimeline timeline(cursor.steps);
  for (uint64_t t : {uint64_t{0}, uint64_t{1}, uint64_t{999}, uint64_t{1} << 40}) {
    int32_t f = timeline.FrameAt(t);
    if (f < 0 || static_cast<size_t>(f) >= cursor.frames.size()) __builtin_trap();
  }
  return 0;
}
