// Pixel access for the graphics tests.
#pragma once
#include <cstring>

#include "graphics/surface.h"

namespace engine::testing {

inline uint32_t PixelAt(const CSurface& s, int32_t x, int32_t y) {
  uint32_t v;
  std::memcpy(&v, s.ColorPlane().At32(x, y), 4);
  return v;
}
inline void SetPixel(CSurface& s, int32_t x, int32_t y, uint32_t v) { std::memcpy(s.ColorPlane().At32(x, y), &v, 4); }
inline bool MaskBit(const CSurface& s, int32_t x, int32_t y) { return GetBit1(s.MaskPlane(), x, y); }

// Fills a 32-bit surface with a fixed pattern of colours (about one pixel in
// five black) and, in mask mode, mask bits that follow the black pixels.
inline void Speckle(CSurface& s, uint32_t start) {
  uint32_t x = start;
  for (int32_t r = 0; r < s.m_height; ++r)
    for (int32_t c = 0; c < s.m_width; ++c) {
      x = x * 1103515245u + 12345u;
      uint32_t v = (x >> 8) % 5 == 0 ? 0 : (x >> 8) & 0x00FFFFFF;
      SetPixel(s, c, r, v);
      if (s.HasMask()) SetBit1(s.MaskPlane(), c, r, v == 0);
    }
}

}  // namespace engine::testing
