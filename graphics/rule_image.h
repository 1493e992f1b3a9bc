// The rule images of the rule transitions: uncompressed 8-bit bitmaps whose
// pixel indices give the order in which the screen changes. The engine's
// own files keep each row exactly `width` bytes (no row padding) and the
// bottom row first; of the headers only the width, the height and the bit
// count are looked at. The picture is resampled to a 640x480 mask, nearest
// neighbour, top row first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace engine {

constexpr int32_t kRuleMaskWidth = 640;
constexpr int32_t kRuleMaskHeight = 480;
// Where the pixel indices start: file header, info header, 256 colours.
constexpr size_t kRulePixelOffset = 1078;
// Rule pictures larger than this either way are refused.
constexpr int32_t kMaxRuleSide = 16384;

// The 640x480 mask of a rule file; false (and `mask` untouched) when the
// file is shorter than its headers, is not 8 bits a pixel, has a width of 0
// or less (with rows to read), a side above the limit, or fewer pixel bytes
// than width x height. A height of 0 or less gives an all-zero mask.
bool ReadRuleImage(const uint8_t* data, size_t size, std::vector<uint8_t>& mask);

// dst[j][i] = src[top + (j x h) / dst_h][left + (i x w) / dst_w] with (w, h)
// the size of `src_rect`, `src_row` bytes a source row, dst rows of dst_w
// bytes. Nothing is done for dst_h below 1. True.
bool ResampleRuleMask(const uint8_t* src, uint8_t* dst, const plat::Rect& src_rect, int32_t src_row, int32_t dst_w,
                      int32_t dst_h);

}  // namespace engine
