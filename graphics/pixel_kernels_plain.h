// The plain kernels by name, for the SIMD forms' row ends and for the tests.
#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/pixel_kernels.h"

namespace engine::plain {

void BlendAlpha(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* alpha,
                ptrdiff_t alpha_stride, int32_t w, int32_t h);
void BlendWeighted(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* alpha,
                   ptrdiff_t alpha_stride, const uint8_t* table, int32_t w, int32_t h);
void CopyGrid(uint8_t* dst, ptrdiff_t dst_row_step, const uint8_t* src, ptrdiff_t src_row_step, int32_t x_step,
              int32_t nx, int32_t ny);
void CopyBandColumns(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* cls,
                     int32_t n, int32_t h);
void RuleStep(uint8_t* dst, const uint8_t* fresh, const uint8_t* old, const uint8_t* mask, const uint32_t* weights,
              int32_t n);
void CrossFadeChecker(uint8_t* row, const uint8_t* fresh, const uint8_t* old, int32_t width, int32_t first,
                      uint32_t a);
// floor(x / 255) for 0 <= x <= 255 * 255, without a division.
inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }
// The vector forms' multiplier for floor(v * a / 255), v a byte and a below
// 255: (v * CrossFadeMultiplier(a)) >> 16 is that quotient. The multiplier
// ceil(a * 65536 / 255) exceeds a * 65536 / 255 by under 254/255, so the
// product's excess stays below 255 * (254/255) / 65536 < 1/255, less than the
// distance from any v * a / 255 to the next whole number. a = 255 would need
// 65536; the vector forms take that last frame's fresh bytes as they are.
inline uint32_t CrossFadeMultiplier(uint32_t a) { return (a * 65536u + 254u) / 255u; }
void MaskedBlit(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* mask,
                ptrdiff_t mask_stride, int32_t bit0, int32_t w, int32_t h);
void Fill(uint8_t* dst, ptrdiff_t dst_stride, uint32_t pixel, int32_t w, int32_t h);
void StretchRow(const uint8_t* src_row, const StretchAxis& axis, int32_t j0, int32_t n, uint16_t* out);
void StretchColumn(const uint16_t* const* rows, const uint16_t* weights, int32_t n, uint8_t* dst, int32_t dst_w);
// Bytes i0 .. i1 - 1 of a row of StretchColumn.
void StretchColumnSpan(const uint16_t* const* rows, const uint16_t* weights, int32_t n, uint8_t* dst, int32_t i0,
                       int32_t i1);

// The constant blend of BlendConstant32 without a mask, a in 0..255.
void BlendConstant(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int32_t w, int32_t h,
                   int32_t a);

void RepeatPixel(uint8_t* dst, int32_t n);
void CopyBack(uint8_t* dst, int32_t d, int32_t n);
void CopyBandRows(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint16_t* rows,
                  int32_t n, int32_t h);
void RuleStepPixels(uint8_t* dst, const uint8_t* fresh, const uint8_t* old, const uint32_t* pixels, int32_t count,
                    uint32_t weight);

}  // namespace engine::plain
