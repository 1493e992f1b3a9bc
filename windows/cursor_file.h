// Cursor files as the scenario's data holds them, read from memory: static
// cursors (an icon-style directory with hot spots and BMP images with colour
// and mask planes at 1, 4, 8, 24 or 32 bits) and animated cursors (a RIFF
// "ACON" file whose frames are static cursors, with an optional order of
// steps and time for each).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "platform/window.h"

namespace engine {

using CursorPicture = plat::CursorPicture;

// A cursor file's pictures and the steps they show in. A static cursor is
// one frame and one step of 0 ms (shown for good).
struct CursorFrames {
  std::vector<CursorPicture> frames;
  std::vector<plat::CursorStep> steps;  // each names a frame
};

// Animated cursors count time in sixtieths of a second.
uint32_t JiffiesToMs(uint32_t jiffies);

// False for anything that is not a well-formed cursor file; never reads
// outside `data`.
bool ParseCursorFile(const uint8_t* data, size_t size, CursorFrames& out);

}  // namespace engine
