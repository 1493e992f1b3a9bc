// Flat pictures on the second branch's surfaces for tests, and their probes.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "branch2/media/alpha_surface.h"

namespace branch2::testing {

// A 32-bit surface of one colour (0xRRGGBB), with an opaque alpha plane
// when asked.
inline std::unique_ptr<CAlphaSurface> Flat(int32_t w, int32_t h, uint32_t rgb, bool alpha = false) {
  auto s = std::make_unique<CAlphaSurface>();
  if (!s->Create(w, h, 0)) return nullptr;
  if (alpha && !s->AllocAlphaPlane(w, h, true)) return nullptr;
  s->Fill(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255);
  return s;
}

inline uint32_t Rgb(const CAlphaSurface& s, int32_t x, int32_t y) {
  const uint8_t* p = s.ColorPlane().Row(y) + x * 4;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Equal to within 1 in each colour: a blend through an alpha of 255 takes
// 255/256 of the source.
inline bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) return false;
  return true;
}

}  // namespace branch2::testing
