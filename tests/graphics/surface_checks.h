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
// A hash of the whole picture's 32-bit pixels, to compare frames whole.
inline uint64_t PictureHash(const CSurface& s) {
  const PixelPlane p = s.ColorPlane();
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = 0; y < s.m_height; ++y) {
    const uint8_t* row = p.Row(y);
    for (int32_t x = 0; x + 2 <= s.m_width; x += 2) {
      uint64_t v;
      std::memcpy(&v, row + x * 4, 8);
      h = (h ^ v) * 1099511628211ull;
    }
    if (s.m_width % 2) h = (h ^ PixelAt(s, s.m_width - 1, y)) * 1099511628211ull;
  }
  return h;
}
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
