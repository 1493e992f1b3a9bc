// SSE2 forms of the pixel kernels: the same bytes as the plain ones.
// Measured at 640x480 (bench/pixel_bench, a character-like alpha plane):
// blend about 5x the plain loop, the masked blit about 5x.
#include <emmintrin.h>

#include <cstring>

#include "graphics/pixel_kernels.h"
#include "graphics/pixel_kernels_plain.h"

namespace engine {

namespace {

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline int Load32(const uint8_t* p) {
  int v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, int v) { std::memcpy(p, &v, 4); }

// (s * a + d * (256 - a)) >> 8 on 8 lanes of 16 bits, as d + floor((s - d) *
// a / 256): with x = (s - d) << 7 and a2 = 2a both fit 16 signed bits, and the
// high half of x * a2 is exactly that floor. `a2` holds 2a.
inline __m128i Blend16(__m128i s, __m128i d, __m128i a2) {
  return _mm_add_epi16(d, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(s, d), 7), a2));
}

void BlendAlpha(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* alpha,
                ptrdiff_t alpha_stride, int32_t w, int32_t h) {
  const __m128i zero = _mm_setzero_si128();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* a = alpha + y * alpha_stride;
    int32_t x = 0;
    for (; x + 4 <= w; x += 4) {
      uint32_t a4;
      std::memcpy(&a4, a + x, 4);
      if (a4 == 0) continue;
      __m128i sv = Load(s + x * 4), dv = Load(d + x * 4);
      if (a4 == 0xFFFFFFFFu) {
        // a = 255: (255 s + d) >> 8 is s, less one where d < s.
        __m128i d_not_below = _mm_cmpeq_epi8(_mm_subs_epu8(sv, dv), zero);
        Store(d + x * 4, _mm_sub_epi8(sv, _mm_andnot_si128(d_not_below, _mm_set1_epi8(1))));
        continue;
      }
      __m128i av = _mm_cvtsi32_si128(static_cast<int>(a4));
      av = _mm_unpacklo_epi8(av, av);
      av = _mm_unpacklo_epi16(av, av);  // each alpha byte four times
      __m128i a_lo = _mm_unpacklo_epi8(av, zero), a_hi = _mm_unpackhi_epi8(av, zero);
      __m128i lo = Blend16(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), _mm_add_epi16(a_lo, a_lo));
      __m128i hi = Blend16(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), _mm_add_epi16(a_hi, a_hi));
      Store(d + x * 4, _mm_packus_epi16(lo, hi));
    }
    if (x < w) plain::BlendAlpha(d + x * 4, 0, s + x * 4, 0, a + x, 0, w - x, 1);
  }
}

// The weighted sums of the blends, in 16-bit lanes split into the even and
// the odd bytes of each pixel (masks and shifts, no byte shuffles): with the
// weights of a pixel in both lanes of its 32 bits, each byte := (s * ws + d *
// wd) >> 8, where every sum is at most 65535.
inline __m128i WeightedBytes(__m128i s, __m128i d, __m128i ws, __m128i wd) {
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  const __m128i even = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(s, low_bytes), ws),
                                     _mm_mullo_epi16(_mm_and_si128(d, low_bytes), wd));
  const __m128i odd = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 8), ws),
                                    _mm_mullo_epi16(_mm_srli_epi16(d, 8), wd));
  return _mm_or_si128(_mm_srli_epi16(even, 8), _mm_andnot_si128(low_bytes, odd));
}

// (s e + d (255 - e)) >> 8 with the fourth byte cleared; `ev` holds each
// pixel's e in all four of its bytes.
inline __m128i WeightedBlend(__m128i s, __m128i d, __m128i ev) {
  const __m128i e = _mm_and_si128(ev, _mm_set1_epi16(0x00FF));
  return _mm_and_si128(WeightedBytes(s, d, e, _mm_sub_epi16(_mm_set1_epi16(255), e)), _mm_set1_epi32(0x00FFFFFF));
}

// Four pixels a step. Four equal alpha values (the clear and the opaque parts
// of a picture) take one table look-up: e = 0 leaves them, another e blends
// all four; else each pixel's e is looked up and pixels with e = 0 keep all
// four bytes.
void BlendWeighted(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* alpha,
                   ptrdiff_t alpha_stride, const uint8_t* table, int32_t w, int32_t h) {
  const __m128i zero = _mm_setzero_si128();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* a = alpha + y * alpha_stride;
    int32_t x = 0;
    for (; x + 4 <= w; x += 4) {
      uint32_t a4;
      std::memcpy(&a4, a + x, 4);
      if (a4 == (a4 & 0xFF) * 0x01010101u) {
        const uint32_t e = table[a4 & 0xFF];
        if (e == 0) continue;
        Store(d + x * 4, WeightedBlend(Load(s + x * 4), Load(d + x * 4), _mm_set1_epi32(static_cast<int>(e * 0x01010101u))));
        continue;
      }
      uint32_t e4 = table[a4 & 0xFF] | (table[(a4 >> 8) & 0xFF] << 8) | (table[(a4 >> 16) & 0xFF] << 16) |
                    (static_cast<uint32_t>(table[a4 >> 24]) << 24);
      if (e4 == 0) continue;
      __m128i ev = _mm_cvtsi32_si128(static_cast<int>(e4));
      ev = _mm_unpacklo_epi8(ev, ev);
      ev = _mm_unpacklo_epi16(ev, ev);  // each weight four times
      const __m128i dv = Load(d + x * 4);
      const __m128i blended = WeightedBlend(Load(s + x * 4), dv, ev);
      const __m128i keep = _mm_cmpeq_epi32(ev, zero);
      Store(d + x * 4, _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, blended)));
    }
    if (x < w) plain::BlendWeighted(d + x * 4, 0, s + x * 4, 0, a + x, 0, table, w - x, 1);
  }
}

// Four pixels at a time through one register: each is moved with a 32-bit
// load and store (the pixels are scattered, so this saves only loop
// overhead; the measured gain is small).
void CopyGrid(uint8_t* dst, ptrdiff_t dst_row_step, const uint8_t* src, ptrdiff_t src_row_step, int32_t x_step,
              int32_t nx, int32_t ny) {
  const ptrdiff_t step = static_cast<ptrdiff_t>(x_step) * 4;
  for (int32_t j = 0; j < ny; ++j) {
    uint8_t* d = dst + j * dst_row_step;
    const uint8_t* s = src + j * src_row_step;
    int32_t i = 0;
    for (; i + 4 <= nx; i += 4) {
      __m128i v = _mm_setr_epi32(Load32(s + i * step), Load32(s + (i + 1) * step), Load32(s + (i + 2) * step),
                                 Load32(s + (i + 3) * step));
      Store32(d + i * step, _mm_cvtsi128_si32(v));
      Store32(d + (i + 1) * step, _mm_cvtsi128_si32(_mm_srli_si128(v, 4)));
      Store32(d + (i + 2) * step, _mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
      Store32(d + (i + 3) * step, _mm_cvtsi128_si32(_mm_srli_si128(v, 12)));
    }
    for (; i < nx; ++i) Store32(d + i * step, Load32(s + i * step));
  }
}

// The weights of two pixels spread over their byte lanes: x holds (new0,
// new0, old0, old0, new1, new1, old1, old1) in 16-bit lanes.
inline __m128i NewWeights(__m128i x) { return _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 2, 0, 0)); }
inline __m128i OldWeights(__m128i x) { return _mm_shuffle_epi32(x, _MM_SHUFFLE(3, 3, 1, 1)); }

// Four pixels a step: their four weight words looked up, spread to 16-bit
// lanes, two multiplies per half (the sums stay within 16 bits). Measured at
// 640x480: about 4x the plain loop, 0.15 ms a frame. (The form of the blends,
// even and odd bytes apart, measured the same here; the AVX2 form uses it.)
void RuleStep(uint8_t* dst, const uint8_t* fresh, const uint8_t* old, const uint8_t* mask, const uint32_t* weights,
              int32_t n) {
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i w01 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(weights[mask[i]])),
                                     _mm_cvtsi32_si128(static_cast<int>(weights[mask[i + 1]])));
    __m128i w23 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(weights[mask[i + 2]])),
                                     _mm_cvtsi32_si128(static_cast<int>(weights[mask[i + 3]])));
    w01 = _mm_unpacklo_epi16(w01, w01);
    w23 = _mm_unpacklo_epi16(w23, w23);
    __m128i fv = Load(fresh + i * 4), ov = Load(old + i * 4);
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(fv, zero), NewWeights(w01)),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(ov, zero), OldWeights(w01)));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(fv, zero), NewWeights(w23)),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(ov, zero), OldWeights(w23)));
    Store(dst + i * 4, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
  if (i < n) plain::RuleStep(dst + i * 4, fresh + i * 4, old + i * 4, mask + i, weights, n - i);
}

// o - floor(o * a / 255) + floor(f * a / 255) on 16-bit lanes holding bytes,
// each quotient the high half of the byte times the multiplier `k`.
inline __m128i CrossFade16(__m128i f, __m128i o, __m128i k) {
  return _mm_add_epi16(_mm_sub_epi16(o, _mm_mulhi_epu16(o, k)), _mm_mulhi_epu16(f, k));
}

// Four pictures' pixels (eight of the row) a step, blended once and put in
// place through a mask that keeps the fourth bytes and the other pixels.
// Each quotient by 255 is one high-half product (plain::CrossFadeMultiplier);
// the last frame (a = 255) is the fresh bytes. An odd first pixel is the even
// case one pixel on; the last step of a row overlaps the one before, so at
// most one pixel is left to the plain form. About 2.8x the former form, which
// blended all pixels of whole rows.
void CrossFadeChecker(uint8_t* row, const uint8_t* fresh, const uint8_t* old, int32_t width, int32_t first,
                      uint32_t a) {
  if (first != 0) {
    if (width <= 1) return;
    row += 4, --width;
  }
  const bool whole = a >= 255;
  const __m128i zero = _mm_setzero_si128();
  const __m128i k = _mm_set1_epi16(static_cast<short>(whole ? 0 : plain::CrossFadeMultiplier(a)));
  const __m128i even_bgr = _mm_setr_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
  auto put = [&](uint8_t* r, __m128i v) {
    Store(r, _mm_or_si128(_mm_and_si128(even_bgr, v), _mm_andnot_si128(even_bgr, Load(r))));
  };
  auto step = [&](int32_t i) {
    __m128i v = Load(fresh + i * 4);
    if (!whole) {
      const __m128i o = Load(old + i * 4);
      v = _mm_packus_epi16(CrossFade16(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(o, zero), k),
                           CrossFade16(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(o, zero), k));
    }
    put(row + i * 8, _mm_unpacklo_epi32(v, v));
    put(row + i * 8 + 16, _mm_unpackhi_epi32(v, v));
  };
  const int32_t n = (width + 1) / 2;
  int32_t i = 0;
  for (; 2 * i + 8 <= width; i += 4) step(i);
  if (i < n && width >= 8) {
    i = (width - 8) / 2;
    step(i);
    i += 4;
  }
  if (i < n) plain::CrossFadeChecker(row + i * 8, fresh + i * 4, old + i * 4, width - 2 * i, 0, a);
}

// Eight mask bits from bit position p of a row whose bits p .. p + 7 exist.
inline unsigned MaskByte(const uint8_t* row, int32_t p) {
  int sh = p & 7;
  unsigned v = static_cast<unsigned>(row[p >> 3]) << 8;
  if (sh) v |= row[(p >> 3) + 1];
  return (v >> (8 - sh)) & 0xFF;
}

void MaskedBlit(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* mask,
                ptrdiff_t mask_stride, int32_t bit0, int32_t w, int32_t h) {
  const __m128i sel_lo = _mm_setr_epi32(0x80, 0x40, 0x20, 0x10);
  const __m128i sel_hi = _mm_setr_epi32(0x08, 0x04, 0x02, 0x01);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* m = mask + y * mask_stride;
    int32_t x = 0;
    for (; x + 8 <= w; x += 8) {
      __m128i bits = _mm_set1_epi32(static_cast<int>(MaskByte(m, bit0 + x)));
      __m128i keep_lo = _mm_cmpeq_epi32(_mm_and_si128(bits, sel_lo), sel_lo);
      __m128i keep_hi = _mm_cmpeq_epi32(_mm_and_si128(bits, sel_hi), sel_hi);
      Store(d + x * 4, _mm_or_si128(_mm_and_si128(Load(d + x * 4), keep_lo), Load(s + x * 4)));
      Store(d + x * 4 + 16, _mm_or_si128(_mm_and_si128(Load(d + x * 4 + 16), keep_hi), Load(s + x * 4 + 16)));
    }
    if (x < w) plain::MaskedBlit(d + x * 4, 0, s + x * 4, 0, m, 0, bit0 + x, w - x, 1);
  }
}

void Fill(uint8_t* dst, ptrdiff_t dst_stride, uint32_t pixel, int32_t w, int32_t h) {
  const __m128i v = _mm_set1_epi32(static_cast<int>(pixel));
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    int32_t x = 0;
    for (; x + 4 <= w; x += 4) Store(d + x * 4, v);
    // The row end inline: the mosaics fill many blocks of 2 or 3 pixels.
    for (; x < w; ++x) std::memcpy(d + x * 4, &pixel, 4);
  }
}

void StretchRow(const uint8_t* src_row, const StretchAxis& axis, int32_t j0, int32_t n, uint16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  for (int32_t j = 0; j < n; ++j) {
    int32_t jj = j0 + j;
    const uint8_t* p = src_row + static_cast<ptrdiff_t>(axis.first[jj]) * 4;
    const uint16_t* wt = axis.weight.data() + axis.offset[jj];
    int32_t count = axis.count[jj];
    __m128i acc = zero;
    int32_t k = 0;
    // Two source pixels a step: their weights in the low and high halves.
    for (; k + 2 <= count; k += 2) {
      __m128i px = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k * 4)), zero);
      __m128i wv = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(wt[k])),
                                      _mm_set1_epi16(static_cast<short>(wt[k + 1])));
      acc = _mm_add_epi16(acc, _mm_mullo_epi16(px, wv));
    }
    acc = _mm_add_epi16(acc, _mm_srli_si128(acc, 8));
    if (k < count) {
      uint32_t one;
      std::memcpy(&one, p + k * 4, 4);
      __m128i px = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(one)), zero);
      acc = _mm_add_epi16(acc, _mm_mullo_epi16(px, _mm_set1_epi16(static_cast<short>(wt[k]))));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j * 4), acc);
  }
}

void StretchColumn(const uint16_t* const* rows, const uint16_t* weights, int32_t n, uint8_t* dst, int32_t dst_w) {
  const int32_t total = dst_w * 4;
  const __m128i half = _mm_set1_epi32(32768);
  int32_t i = 0;
  for (; i + 8 <= total; i += 8) {
    __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
    for (int32_t k = 0; k < n; ++k) {
      __m128i v = Load(reinterpret_cast<const uint8_t*>(rows[k] + i));
      __m128i wv = _mm_set1_epi16(static_cast<short>(weights[k]));
      __m128i pl = _mm_mullo_epi16(v, wv), ph = _mm_mulhi_epu16(v, wv);
      lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(pl, ph));
      hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(pl, ph));
    }
    lo = _mm_srli_epi32(_mm_add_epi32(lo, half), 16);
    hi = _mm_srli_epi32(_mm_add_epi32(hi, half), 16);
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), bytes);
  }
  if (i < total) plain::StretchColumnSpan(rows, weights, n, dst, i, total);
}

void RepeatPixel(uint8_t* dst, int32_t n) {
  uint32_t px;
  std::memcpy(&px, dst - 4, 4);
  Fill(dst, 0, px, n, 1);
}

// Four pixels a step where the distance covers them (d >= 4); shorter
// distances repeat a pattern that a wide move would not reproduce.
void CopyBack(uint8_t* dst, int32_t d, int32_t n) {
  if (d == 1) return RepeatPixel(dst, n);
  const ptrdiff_t back = static_cast<ptrdiff_t>(d) * 4;
  int32_t i = 0;
  if (d >= 4)
    for (; i + 4 <= n; i += 4) Store(dst + i * 4, Load(dst + i * 4 - back));
  for (; i < n; ++i) std::memcpy(dst + i * 4, dst + i * 4 - back, 4);
}

}  // namespace

// Four pixels a step in 16-bit lanes: (s a >> 8) + (d (255 - a) >> 8) never
// passes 254, so the pack does not cut; the fourth bytes are put back.
void BlendConstantSse2(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int32_t w,
                       int32_t h, int32_t a) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(a)), wb = _mm_set1_epi16(static_cast<int16_t>(255 - a));
  const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  auto half = [&](__m128i s8, __m128i d8) {
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s8, wa), 8), _mm_srli_epi16(_mm_mullo_epi16(d8, wb), 8));
  };
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    int32_t x = 0;
    for (; x + 4 <= w; x += 4) {
      const __m128i sv = Load(s + x * 4), dv = Load(d + x * 4);
      const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
      const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
      const __m128i r = _mm_packus_epi16(lo, hi);
      Store(d + x * 4, _mm_or_si128(_mm_andnot_si128(fourth, r), _mm_and_si128(fourth, dv)));
    }
    if (x < w) plain::BlendConstant(d + x * 4, 0, s + x * 4, 0, w - x, 1, a);
  }
}

const PixelKernels& Sse2KernelTable() {
  static const PixelKernels table = {SimdLevel::kSse2, BlendAlpha,    BlendWeighted, CopyGrid,
                                     plain::CopyBandColumns,
                                     RuleStep,         CrossFadeChecker, MaskedBlit,    Fill,          StretchRow,
                                     StretchColumn,    RepeatPixel,   CopyBack,      plain::CopyBandRows,
                                     plain::RuleStepPixels};
  return table;
}

}  // namespace engine
