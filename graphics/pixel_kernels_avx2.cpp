// AVX2 forms of the pixel kernels: the same bytes as the plain ones. Each
// function carries the target attribute instead of the whole file being built
// for AVX2, so no shared inline code of this file can end up in a path that
// runs on a processor without it. The stretch row pass keeps the SSE2 form
// (its taps are too short to gain from wider registers).
#include <immintrin.h>

#include <array>
#include <cstring>
#include <vector>

#include "graphics/pixel_kernels.h"
#include "graphics/pixel_kernels_plain.h"

#define VN_AVX2 __attribute__((target("avx2")))

namespace engine {

const PixelKernels& Sse2KernelTable();

namespace {

VN_AVX2 inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VN_AVX2 inline void Store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// d + floor((s - d) * a / 256), as in the SSE2 form; `a2` holds 2a.
VN_AVX2 inline __m256i Blend16(__m256i s, __m256i d, __m256i a2) {
  return _mm256_add_epi16(d, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(s, d), 7), a2));
}

VN_AVX2 void BlendAlpha(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                        const uint8_t* alpha, ptrdiff_t alpha_stride, int32_t w, int32_t h) {
  const __m256i zero = _mm256_setzero_si256();
  // The unpacks work inside each 128-bit half: the low half holds pixels
  // 0-3, the high half 4-7, so the alpha bytes are spread the same way.
  const __m256i spread_lo = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, 0, -1, 1, -1, 1, -1, 1, -1, 1, -1,  //
                                             4, -1, 4, -1, 4, -1, 4, -1, 5, -1, 5, -1, 5, -1, 5, -1);
  const __m256i spread_hi = _mm256_setr_epi8(2, -1, 2, -1, 2, -1, 2, -1, 3, -1, 3, -1, 3, -1, 3, -1,  //
                                             6, -1, 6, -1, 6, -1, 6, -1, 7, -1, 7, -1, 7, -1, 7, -1);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* a = alpha + y * alpha_stride;
    int32_t x = 0;
    for (; x + 8 <= w; x += 8) {
      long long a8;
      std::memcpy(&a8, a + x, 8);
      if (a8 == 0) continue;
      __m256i sv = Load(s + x * 4), dv = Load(d + x * 4);
      if (a8 == -1) {
        // a = 255: (255 s + d) >> 8 is s, less one where d < s.
        __m256i d_not_below = _mm256_cmpeq_epi8(_mm256_subs_epu8(sv, dv), zero);
        Store(d + x * 4, _mm256_sub_epi8(sv, _mm256_andnot_si256(d_not_below, _mm256_set1_epi8(1))));
        continue;
      }
      __m256i av = _mm256_set1_epi64x(a8);
      __m256i a_lo = _mm256_shuffle_epi8(av, spread_lo), a_hi = _mm256_shuffle_epi8(av, spread_hi);
      __m256i lo = Blend16(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero),
                           _mm256_add_epi16(a_lo, a_lo));
      __m256i hi = Blend16(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero),
                           _mm256_add_epi16(a_hi, a_hi));
      Store(d + x * 4, _mm256_packus_epi16(lo, hi));
    }
    if (x < w) plain::BlendAlpha(d + x * 4, 0, s + x * 4, 0, a + x, 0, w - x, 1);
  }
}

VN_AVX2 void MaskedBlit(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                        const uint8_t* mask, ptrdiff_t mask_stride, int32_t bit0, int32_t w, int32_t h) {
  const __m256i sel = _mm256_setr_epi32(0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01);
  const int sh = bit0 & 7;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* m = mask + y * mask_stride + (bit0 >> 3);
    int32_t x = 0;
    for (; x + 8 <= w; x += 8) {
      const uint8_t* mb = m + (x >> 3);
      unsigned v = static_cast<unsigned>(mb[0]) << 8;
      if (sh) v |= mb[1];
      __m256i bits = _mm256_set1_epi32(static_cast<int>((v >> (8 - sh)) & 0xFF));
      __m256i keep = _mm256_cmpeq_epi32(_mm256_and_si256(bits, sel), sel);
      Store(d + x * 4, _mm256_or_si256(_mm256_and_si256(Load(d + x * 4), keep), Load(s + x * 4)));
    }
    if (x < w) plain::MaskedBlit(d + x * 4, 0, s + x * 4, 0, mask + y * mask_stride, 0, bit0 + x, w - x, 1);
  }
}

VN_AVX2 void Fill(uint8_t* dst, ptrdiff_t dst_stride, uint32_t pixel, int32_t w, int32_t h) {
  const __m256i v = _mm256_set1_epi32(static_cast<int>(pixel));
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    int32_t x = 0;
    for (; x + 8 <= w; x += 8) Store(d + x * 4, v);
    // The row end inline: the mosaics fill many blocks of 2 or 3 pixels.
    for (; x < w; ++x) std::memcpy(d + x * 4, &pixel, 4);
  }
}

VN_AVX2 void StretchColumn(const uint16_t* const* rows, const uint16_t* weights, int32_t n, uint8_t* dst,
                           int32_t dst_w) {
  const int32_t total = dst_w * 4;
  const __m256i half = _mm256_set1_epi32(32768);
  int32_t i = 0;
  for (; i + 16 <= total; i += 16) {
    __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
    for (int32_t k = 0; k < n; ++k) {
      __m256i v = Load(reinterpret_cast<const uint8_t*>(rows[k] + i));
      __m256i wv = _mm256_set1_epi16(static_cast<short>(weights[k]));
      __m256i pl = _mm256_mullo_epi16(v, wv), ph = _mm256_mulhi_epu16(v, wv);
      lo = _mm256_add_epi32(lo, _mm256_unpacklo_epi16(pl, ph));
      hi = _mm256_add_epi32(hi, _mm256_unpackhi_epi16(pl, ph));
    }
    lo = _mm256_srli_epi32(_mm256_add_epi32(lo, half), 16);
    hi = _mm256_srli_epi32(_mm256_add_epi32(hi, half), 16);
    // The packs keep each half's order: bytes 0-7 of each half are its 8 values.
    __m256i words = _mm256_packs_epi32(lo, hi);
    __m256i bytes = _mm256_packus_epi16(words, words);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i + 8), _mm256_extracti128_si256(bytes, 1));
  }
  if (i < total) plain::StretchColumnSpan(rows, weights, n, dst, i, total);
}

// The weighted sums of the blends, as in the SSE2 form: 16-bit lanes split
// into the even and the odd bytes of each pixel, so that no byte shuffle is
// needed (they all share one port); each byte := (s * ws + d * wd) >> 8 with
// every sum at most 65535.
VN_AVX2 inline __m256i WeightedBytes(__m256i s, __m256i d, __m256i ws, __m256i wd) {
  const __m256i low_bytes = _mm256_set1_epi16(0x00FF);
  const __m256i even = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, low_bytes), ws),
                                        _mm256_mullo_epi16(_mm256_and_si256(d, low_bytes), wd));
  const __m256i odd = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), ws),
                                       _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), wd));
  return _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(low_bytes, odd));
}

// (s e + d (255 - e)) >> 8 with the fourth byte cleared; `ev` holds each
// pixel's e in all four of its bytes.
VN_AVX2 inline __m256i WeightedBlend(__m256i s, __m256i d, __m256i ev) {
  const __m256i e = _mm256_and_si256(ev, _mm256_set1_epi16(0x00FF));
  return _mm256_and_si256(WeightedBytes(s, d, e, _mm256_sub_epi16(_mm256_set1_epi16(255), e)),
                          _mm256_set1_epi32(0x00FFFFFF));
}

// Eight pixels a step, as the SSE2 form does four: eight equal alpha values
// take one look-up; else the eight weights are looked up into one 64-bit
// word and spread to their pixels' bytes.
VN_AVX2 void BlendWeighted(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                           const uint8_t* alpha, ptrdiff_t alpha_stride, const uint8_t* table, int32_t w, int32_t h) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,  //
                                          4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* a = alpha + y * alpha_stride;
    int32_t x = 0;
    for (; x + 8 <= w; x += 8) {
      uint64_t a8;
      std::memcpy(&a8, a + x, 8);
      if (a8 == (a8 & 0xFF) * 0x0101010101010101ull) {
        const uint8_t e = table[a8 & 0xFF];
        if (e == 0) continue;
        Store(d + x * 4, WeightedBlend(Load(s + x * 4), Load(d + x * 4), _mm256_set1_epi8(static_cast<char>(e))));
        continue;
      }
      uint64_t e8 = 0;
      for (int k = 0; k < 8; ++k) e8 |= static_cast<uint64_t>(table[(a8 >> (8 * k)) & 0xFF]) << (8 * k);
      if (e8 == 0) continue;
      const __m256i ev = _mm256_shuffle_epi8(_mm256_set1_epi64x(static_cast<long long>(e8)), spread);
      const __m256i dv = Load(d + x * 4);
      const __m256i keep = _mm256_cmpeq_epi32(ev, zero);
      Store(d + x * 4, _mm256_blendv_epi8(WeightedBlend(Load(s + x * 4), dv, ev), dv, keep));
    }
    if (x < w) plain::BlendWeighted(d + x * 4, 0, s + x * 4, 0, a + x, 0, table, w - x, 1);
  }
}

// Four weight words by the mask bytes of `m4`, in pixel order.
VN_AVX2 inline __m128i FourWeights(const uint32_t* weights, uint32_t m4) {
  __m128i w = _mm_cvtsi32_si128(static_cast<int>(weights[m4 & 0xFF]));
  w = _mm_insert_epi32(w, static_cast<int>(weights[(m4 >> 8) & 0xFF]), 1);
  w = _mm_insert_epi32(w, static_cast<int>(weights[(m4 >> 16) & 0xFF]), 2);
  return _mm_insert_epi32(w, static_cast<int>(weights[m4 >> 24]), 3);
}

// Eight pixels a step, with no gather (slow on the machines at hand): the
// weight words are looked up by scalar code, then weighted as the blends are,
// the new weight and the old one in both 16-bit lanes of a pixel.
VN_AVX2 void RuleStep(uint8_t* dst, const uint8_t* fresh, const uint8_t* old, const uint8_t* mask,
                      const uint32_t* weights, int32_t n) {
  const __m256i low_words = _mm256_set1_epi32(0x0000FFFF);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint32_t m[2];
    std::memcpy(m, mask + i, 8);
    const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(FourWeights(weights, m[0])),
                                              FourWeights(weights, m[1]), 1);
    const __m256i wn = _mm256_or_si256(_mm256_and_si256(w, low_words), _mm256_slli_epi32(w, 16));
    const __m256i wo = _mm256_or_si256(_mm256_andnot_si256(low_words, w), _mm256_srli_epi32(w, 16));
    Store(dst + i * 4, WeightedBytes(Load(fresh + i * 4), Load(old + i * 4), wn, wo));
  }
  if (i < n) plain::RuleStep(dst + i * 4, fresh + i * 4, old + i * 4, mask + i, weights, n - i);
}

// o - floor(o * a / 255) + floor(f * a / 255) on 16-bit lanes holding bytes,
// each quotient the high half of the byte times the multiplier `k`.
VN_AVX2 inline __m256i CrossFade16(__m256i f, __m256i o, __m256i k) {
  return _mm256_add_epi16(_mm256_sub_epi16(o, _mm256_mulhi_epu16(o, k)), _mm256_mulhi_epu16(f, k));
}

// The 16 pixels at `row` whose even places take the 8 blended pixels of
// `fresh` and `old`; their fourth bytes and the odd pixels are kept. The
// blend's pack keeps the pixels in order; the 64-bit shuffle makes the
// in-lane unpacks spread them over the two row vectors in order too.
VN_AVX2 inline void CrossFadeStep(uint8_t* row, const uint8_t* fresh, const uint8_t* old, __m256i k, bool whole) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i even_bgr = _mm256_set1_epi64x(0x00FFFFFF);
  __m256i v = Load(fresh);
  if (!whole) {
    const __m256i o = Load(old);
    v = _mm256_packus_epi16(CrossFade16(_mm256_unpacklo_epi8(v, zero), _mm256_unpacklo_epi8(o, zero), k),
                            CrossFade16(_mm256_unpackhi_epi8(v, zero), _mm256_unpackhi_epi8(o, zero), k));
  }
  v = _mm256_permute4x64_epi64(v, 0xD8);  // pixels 0 1 4 5 | 2 3 6 7
  Store(row, _mm256_blendv_epi8(Load(row), _mm256_unpacklo_epi32(v, v), even_bgr));
  Store(row + 32, _mm256_blendv_epi8(Load(row + 32), _mm256_unpackhi_epi32(v, v), even_bgr));
}

// Eight pictures' pixels (sixteen of the row) a step, blended once and put
// in place through a byte mask that keeps the fourth bytes and the other
// pixels. Each quotient by 255 is one high-half product
// (plain::CrossFadeMultiplier); the last frame (a = 255) is the fresh bytes.
// An odd first pixel is the even case one pixel on; the last step of a row
// overlaps the one before (it writes the same bytes again), so at most one
// pixel is left to the plain form. With the pictures split by the
// checkerboard a frame reads half their bytes. Measured at 640x480 (bench/
// pixel_bench): about 2.9x the former form, which blended all sixteen pixels
// of whole rows with a division-free sequence per quotient; about 0.65x of a
// memcpy of the frame, which moves 2 of the 3 frames' worth of bytes a
// cross-fade frame moves (half of each picture, the row read and written).
VN_AVX2 void CrossFadeChecker(uint8_t* row, const uint8_t* fresh, const uint8_t* old, int32_t width, int32_t first,
                              uint32_t a) {
  if (first != 0) {
    if (width <= 1) return;
    row += 4, --width;
  }
  const bool whole = a >= 255;
  const __m256i k = _mm256_set1_epi16(static_cast<short>(whole ? 0 : plain::CrossFadeMultiplier(a)));
  const int32_t n = (width + 1) / 2;
  int32_t i = 0;
  for (; 2 * i + 16 <= width; i += 8) CrossFadeStep(row + i * 8, fresh + i * 4, old + i * 4, k, whole);
  if (i < n && width >= 16) {
    i = (width - 16) / 2;
    CrossFadeStep(row + i * 8, fresh + i * 4, old + i * 4, k, whole);
    i += 8;
  }
  if (i < n) plain::CrossFadeChecker(row + i * 8, fresh + i * 4, old + i * 4, width - 2 * i, 0, a);
}

VN_AVX2 void RepeatPixel(uint8_t* dst, int32_t n) {
  uint32_t px;
  std::memcpy(&px, dst - 4, 4);
  Fill(dst, 0, px, n, 1);
}

// Eight pixels a step where the distance covers them (d >= 8), four where
// d >= 4, one at a time below that (a pattern a wide move would not repeat).
VN_AVX2 void CopyBack(uint8_t* dst, int32_t d, int32_t n) {
  if (d == 1) return RepeatPixel(dst, n);
  const ptrdiff_t back = static_cast<ptrdiff_t>(d) * 4;
  int32_t i = 0;
  if (d >= 8)
    for (; i + 8 <= n; i += 8) Store(dst + i * 4, Load(dst + i * 4 - back));
  if (d >= 4)
    for (; i + 4 <= n; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 4 - back)));
  for (; i < n; ++i) std::memcpy(dst + i * 4, dst + i * 4 - back, 4);
}

// The band dissolve's pass over the rows with masked moves: the columns of
// each row class become lane masks of 8-pixel chunks, and a row moves only
// the chunks its class has columns in, a masked load and store each (lanes
// off the mask are neither read nor written, so nothing outside the columns
// is touched, even before the first column or after the last). A frame of a
// running effect moves a few pixels in each of the 480 rows: the chunk moves
// cost a fraction of the single words, whose stores wait on the rows' cache
// lines one by one. The chunks lie on 32-byte steps of the destination, so
// that none of its stores crosses a cache line.
VN_AVX2 void CopyBandRows(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                          const uint16_t* rows, int32_t n, int32_t h) {
  if (n <= 0 || h <= 0) return;
  const auto at = reinterpret_cast<uintptr_t>(dst);
  const int32_t shift = at % 4 == 0 ? static_cast<int32_t>(at % 32 / 4) : 0;
  dst -= shift * 4;
  src -= shift * 4;
  const int32_t chunks = (n + shift + 7) / 8;
  // Lane masks by class and chunk, and each class's chunks that hold any of
  // its columns. The frames of a running effect take a few dozen columns.
  constexpr int32_t kNearChunks = 16;
  alignas(32) std::array<uint32_t, 16 * kNearChunks * 8> near_lanes;
  std::array<int32_t, 16 * kNearChunks> near_list;
  std::vector<uint32_t> far_lanes;
  std::vector<int32_t> far_list;
  uint32_t* lanes = near_lanes.data();
  int32_t* list = near_list.data();
  const size_t lane_count = static_cast<size_t>(16) * static_cast<size_t>(chunks) * 8;
  if (chunks > kNearChunks) {
    far_lanes.resize(lane_count + 8);  // + 8: room to reach a 32-byte boundary
    far_list.resize(static_cast<size_t>(16) * static_cast<size_t>(chunks));
    const auto base = reinterpret_cast<uintptr_t>(far_lanes.data());
    lanes = far_lanes.data() + (32 - base % 32) % 32 / 4;
    list = far_list.data();
  }
  std::memset(lanes, 0, lane_count * 4);
  for (int32_t i = 0; i < n; ++i)
    for (uint32_t bits = rows[i]; bits != 0; bits &= bits - 1)
      lanes[static_cast<size_t>(__builtin_ctz(bits)) * static_cast<size_t>(chunks) * 8 +
            static_cast<size_t>(i + shift)] = 0xFFFFFFFFu;
  std::array<int32_t, 16> count{};
  for (size_t q = 0; q < 16; ++q) {
    const uint32_t* lq = lanes + q * static_cast<size_t>(chunks) * 8;
    for (int32_t c = 0; c < chunks; ++c) {
      const __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i*>(lq + c * 8));
      if (!_mm256_testz_si256(m, m)) list[q * static_cast<size_t>(chunks) + static_cast<size_t>(count[q]++)] = c;
    }
  }
  for (int32_t y = 0; y < h; ++y) {
    const auto q = static_cast<size_t>(y % 16);
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint32_t* lq = lanes + q * static_cast<size_t>(chunks) * 8;
    const int32_t* cq = list + q * static_cast<size_t>(chunks);
    for (int32_t k = 0; k < count[q]; ++k) {
      const int32_t c = cq[k];
      const __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i*>(lq + c * 8));
      _mm256_maskstore_epi32(reinterpret_cast<int*>(d + c * 32), m,
                             _mm256_maskload_epi32(reinterpret_cast<const int*>(s + c * 32), m));
    }
  }
}

}  // namespace

// Eight pixels a step, as the SSE2 form (unpack and pack work lane by lane,
// so the pixels keep their order).
VN_AVX2 void BlendConstantAvx2(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                               int32_t w, int32_t h, int32_t a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(a)), wb = _mm256_set1_epi16(static_cast<int16_t>(255 - a));
  const __m256i fourth = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    int32_t x = 0;
    for (; x + 8 <= w; x += 8) {
      const __m256i sv = Load(s + x * 4), dv = Load(d + x * 4);
      const __m256i lo = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), wa), 8),
                                          _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), wb), 8));
      const __m256i hi = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), wa), 8),
                                          _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), wb), 8));
      const __m256i r = _mm256_packus_epi16(lo, hi);
      Store(d + x * 4, _mm256_blendv_epi8(r, dv, fourth));
    }
    if (x < w) plain::BlendConstant(d + x * 4, 0, s + x * 4, 0, w - x, 1, a);
  }
}

const PixelKernels& Avx2KernelTable() {
  static const PixelKernels table = [] {
    PixelKernels k = Sse2KernelTable();
    k.level = SimdLevel::kAvx2;
    k.blend_alpha = BlendAlpha;
    k.blend_weighted = BlendWeighted;
    k.rule_step = RuleStep;
    k.cross_fade_checker = CrossFadeChecker;
    k.masked_blit = MaskedBlit;
    k.fill = Fill;
    k.stretch_column = StretchColumn;
    k.repeat_pixel = RepeatPixel;
    k.copy_back = CopyBack;
    k.copy_band_rows = CopyBandRows;
    return k;
  }();
  return table;
}

}  // namespace engine
