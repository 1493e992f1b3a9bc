// The colour helpers the demo's pictures are drawn with, in integer
// arithmetic only, so every build and the end-to-end test draw the same
// pixels.
#pragma once
#include <cstdint>

namespace demo {

constexpr uint32_t kOpaque = 0xFF000000u;

// 0x00RRGGBB, each channel held to 0..255.
inline uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
  auto c = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

inline uint32_t OpaqueRgb(int32_t r, int32_t g, int32_t b) { return kOpaque | Rgb(r, g, b); }

// From `a` at t = 0 to `b` at t = n.
inline int32_t Mix(int32_t a, int32_t b, int32_t t, int32_t n) { return a + (b - a) * t / n; }

inline bool InCircle(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

}  // namespace demo
