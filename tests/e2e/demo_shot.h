// The demo checkers' shot: a 640 x 480 BMP the headless run wrote, read
// once, its pixels as 0xRRGGBB.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/bmp.h"
#include "platform/files.h"

namespace demo_shot {

inline std::vector<uint32_t> shot;

inline uint32_t At(int32_t x, int32_t y) { return shot[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF; }

inline bool Load(const char* path) {
  std::vector<uint8_t> file;
  int32_t w = 0, h = 0;
  if (!plat::ReadWholeFile(path, file) || !plat::ReadBmp(file, w, h, shot) || w != 640 || h != 480) {
    std::printf("cannot read %s as a 640x480 picture\n", path);
    return false;
  }
  return true;
}

// Each channel of `got` within `tolerance` of `want`'s.
inline bool Near(uint32_t got, uint32_t want, int tolerance = 1) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

}  // namespace demo_shot
