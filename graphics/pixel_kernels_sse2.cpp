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

// (s e + d (255 - e)) >> 8 on 8 lanes of 16 bits.
inline __m128i WeightedSum(__m128i s, __m128i d, __m128i e, __m128i k255) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, e), _mm_mullo_epi16(d, _mm_sub_epi16(k255, e))), 8);
}

// Four pixels a step: e from the table, then (s e + d (255 - e)) >> 8 in 16
// bits (at most 255 x 255, so the low half of each product is exact); the
// fourth byte is cleared and pixels with e = 0 keep all four bytes.
void BlendWeighted(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* alpha,
                   ptrdiff_t alpha_stride, const uint8_t* table, int32_t w, int32_t h) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k255 = _mm_set1_epi16(255);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* a = alpha + y * alpha_stride;
    int32_t x = 0;
    for (; x + 4 <= w; x += 4) {
      uint32_t e4 = table[a[x]] | (table[a[x + 1]] << 8) | (table[a[x + 2]] << 16) |
                    (static_cast<uint32_t>(table[a[x + 3]]) << 24);
      if (e4 == 0) continue;
      __m128i ev = _mm_cvtsi32_si128(static_cast<int>(e4));
      ev = _mm_unpacklo_epi8(ev, ev);
      ev = _mm_unpacklo_epi16(ev, ev);  // each weight four times
      __m128i sv = Load(s + x * 4), dv = Load(d + x * 4);
      __m128i e_lo = _mm_unpacklo_epi8(ev, zero), e_hi = _mm_unpackhi_epi8(ev, zero);
      __m128i lo = WeightedSum(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), e_lo, k255);
      __m128i hi = WeightedSum(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), e_hi, k255);
      __m128i blended = _mm_and_si128(_mm_packus_epi16(lo, hi), colour);
      __m128i keep = _mm_cmpeq_epi32(ev, zero);
      Store(d + x * 4, _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, blended)));
    }
    if (x < w) plain::BlendWeighted(d + x * 4, 0, s + x * 4, 0, a + x, 0, table, w - x, 1);
  }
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
    if (x < w) plain::Fill(d + x * 4, 0, pixel, w - x, 1);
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

const PixelKernels& Sse2KernelTable() {
  static const PixelKernels table = {SimdLevel::kSse2, BlendAlpha,    BlendWeighted, MaskedBlit,
                                     Fill,             StretchRow,    StretchColumn, RepeatPixel,
                                     CopyBack};
  return table;
}

}  // namespace engine
