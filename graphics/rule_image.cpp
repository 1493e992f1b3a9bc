/*
 * Turns an 8-bit bitmap held in memory into a fixed-size mask: the rows are flipped into a
 * temporary picture, then resampled into a local buffer that replaces the caller's only after the
 * checks have passed.
 */
#include "graphics/rule_image.h"

#include <algorithm>

namespace engine {

namespace {

int32_t I32At(const uint8_t* p) {
  // Built byte by byte, lowest first, so neither the alignment of `p` nor the host's byte order
  // matters.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

bool ResampleRuleMask(const uint8_t* src, uint8_t* dst, const plat::Rect& src_rect, int32_t src_row, int32_t dst_w,
                      int32_t dst_h) {
  if (dst_h < 1 || dst_w < 1) return true;
  const int64_t w = src_rect.Width(), h = src_rect.Height();
  for (int32_t j = 0; j < dst_h; ++j) {
    // `h` is 64-bit, so j * h cannot overflow; the division rounds down and stays below h: with h
    // = 240 and dst_h = 480, j = 479 reads row 239.
    const uint8_t* row = src + (src_rect.top + j * h / dst_h) * static_cast<int64_t>(src_row) + src_rect.left;
    uint8_t* out = dst + static_cast<int64_t>(j) * dst_w;
    for (int32_t i = 0; i < dst_w; ++i) out[i] = row[i * w / dst_w];
  }
  return true;
}

bool ReadRuleImage(const uint8_t* data, size_t size, std::vector<uint8_t>& mask) {
  if (!data || size < kRulePixelOffset) return false;
  const int32_t width = I32At(data + 18), height = I32At(data + 22);
  const uint32_t bits = data[28] | (data[29] << 8);
  if (bits != 8) return false;
  std::vector<uint8_t> out(static_cast<size_t>(kRuleMaskWidth) * kRuleMaskHeight, 0);
  if (height > 0) {
    if (width <= 0 || width > kMaxRuleSide || height > kMaxRuleSide) return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The size check at the top keeps this subtraction from wrapping, and the side limit holds the
    // product to 2^28.
    if (pixels > size - kRulePixelOffset) return false;
    // Rows are stored bottom first: the picture's top row is the file's last.
    std::vector<uint8_t> picture(pixels);
    const uint8_t* in = data + kRulePixelOffset;
    for (int32_t r = 0; r < height; ++r)
      std::copy_n(in + static_cast<size_t>(r) * width, width,
                  picture.data() + static_cast<size_t>(height - 1 - r) * width);
    ResampleRuleMask(picture.data(), out.data(), plat::Rect{0, 0, width, height}, width, kRuleMaskWidth,
                     kRuleMaskHeight);
  }
  mask = std::move(out);
  return true;
}

}  // namespace engine
