/*
 * Implements the portable pixel loops on raw memory and picks the function table that callers
 * reach through Kernels(). An atomic pointer starts at the plain table; SelectPixelKernels takes
 * the processor's level and the environment cap and hands the result to UsePixelKernels, which
 * swaps the pointer. Scaling runs in two stages: StretchAxis::Build turns each axis into integer
 * weights, then StretchArea sums rows horizontally and combines those sums vertically. Cross-fades
 * need their pictures put through SplitCheckerboard first, after which CrossFadeCheckerFrame
 * writes half the plane for each parity. StretchArea cuts its rectangles to the planes; the other
 * rectangle routines expect the caller to pass ones that fit.
 */
#include "graphics/pixel_kernels.h"

#include "graphics/pixel_kernels_plain.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace engine {

namespace {

// memcpy allows a pixel to start at any byte address without breaking alignment or aliasing rules.
// The value has the machine's byte order, so masks such as 0x00FFFFFF select blue, green and red
// on a little-endian machine.
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

namespace plain {

// The weights add up to 256, but alpha stops at 255, so one part of the old pixel stays even at
// full alpha: source 200 over 100 at alpha 255 gives (51000 + 100) >> 8 = 199.
void BlendAlpha(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                     const uint8_t* alpha, ptrdiff_t alpha_stride, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* a = alpha + y * alpha_stride;
    for (int32_t x = 0; x < w; ++x) {
      unsigned av = a[x];
      // With alpha 0 the formula would give the old byte back, so this skip saves work without
      // changing a result.
      if (av == 0) continue;
      for (int c = 0; c < 4; ++c) {
        // At most 255 * 256: the sum fits 16 bits, no rounding.
        auto sum = static_cast<uint16_t>(s[x * 4 + c] * av + d[x * 4 + c] * (256 - av));
        d[x * 4 + c] = static_cast<uint8_t>(sum >> 8);
      }
    }
  }
}

// The weights add up to 255 while the shift divides by 256, so blending loses a little brightness:
// source and destination both 200 give 200 * 255 >> 8 = 199 whatever the weight. Any SIMD form has
// to keep this loss to match byte for byte.
void BlendWeighted(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* alpha,
                   ptrdiff_t alpha_stride, const uint8_t* table, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* a = alpha + y * alpha_stride;
    for (int32_t x = 0; x < w; ++x) {
      unsigned e = table[a[x]];
      // This skip is part of the result, unlike the one in BlendAlpha: running the formula with
      // weight 0 would turn 100 into 99 and clear the fourth byte.
      if (e == 0) continue;
      for (int c = 0; c < 3; ++c)
        d[x * 4 + c] = static_cast<uint8_t>((s[x * 4 + c] * e + d[x * 4 + c] * (255 - e)) >> 8);
      d[x * 4 + 3] = 0;
    }
  }
}

void CopyGrid(uint8_t* dst, ptrdiff_t dst_row_step, const uint8_t* src, ptrdiff_t src_row_step, int32_t x_step,
              int32_t nx, int32_t ny) {
  // Widened before the multiplication, so the byte offsets i * step are computed in pointer width.
  const ptrdiff_t step = static_cast<ptrdiff_t>(x_step) * 4;
  for (int32_t j = 0; j < ny; ++j) {
    uint8_t* d = dst + j * dst_row_step;
    const uint8_t* s = src + j * src_row_step;
    for (int32_t i = 0; i < nx; ++i) Store32(d + i * step, Load32(s + i * step));
  }
}

// The columns are taken in the order of their classes, so that within each
// block of 16 rows the copies go down the rows: the planes are read and
// written in increasing address order, a row or two per page, where a column
// at a time jumps 16 rows, several pages, for every pixel (measured: about
// 15% less time a frame). Each pixel of a step still lands in a row, and so a
// cache line, of its own: that store is most of the cost. The offsets of the
// band's pixels within a block are worked out once a call.
void CopyBandColumns(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint8_t* cls,
                     int32_t n, int32_t h) {
  // The offset arrays hold 16 entries; a larger n would write past them.
  n = std::min(n, 16);
  std::array<ptrdiff_t, 16> doff{}, soff{};
  std::array<int32_t, 16> row{};
  int32_t m = 0;
  // Going through the classes in the outer loop sorts the list by row, then by column, and leaves
  // out classes of 16 or more. Classes {3, 0, 3} give rows 0, 3, 3 for columns 1, 0, 2.
  for (int32_t q = 0; q < 16; ++q)
    for (int32_t i = 0; i < n; ++i)
      if (cls[i] == q) {
        const auto k = static_cast<size_t>(m++);
        row[k] = q;
        doff[k] = q * dst_stride + i * 4;
        soff[k] = q * src_stride + i * 4;
      }
  // y0 outlives the loop because the rows left over after the last whole block of 16 start there.
  int32_t y0 = 0;
  for (; y0 + 16 <= h; y0 += 16) {
    uint8_t* d = dst + y0 * dst_stride;
    const uint8_t* s = src + y0 * src_stride;
    for (int32_t k = 0; k < m; ++k) Store32(d + doff[static_cast<size_t>(k)], Load32(s + soff[static_cast<size_t>(k)]));
  }
  uint8_t* d = dst + y0 * dst_stride;
  const uint8_t* s = src + y0 * src_stride;
  // The list is sorted by row, so the first entry at or beyond h ends the loop. With h = 20 the
  // tail starts at row 16 and classes 0 to 3 are still copied. Changing the sort order above would
  // make this stop too early.
  for (int32_t k = 0; k < m && y0 + row[static_cast<size_t>(k)] < h; ++k)
    Store32(d + doff[static_cast<size_t>(k)], Load32(s + soff[static_cast<size_t>(k)]));
}

void RuleStep(uint8_t* dst, const uint8_t* fresh, const uint8_t* old, const uint8_t* mask, const uint32_t* weights,
              int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    // One word carries both weights: 0x00C00040 means new 64 and old 192, so fresh 200 over old
    // 100 gives (12800 + 19200) >> 8 = 125. The two must not add up to more than 256, or the
    // result could exceed a byte.
    const uint32_t w = weights[mask[i]], wn = w & 0xFFFF, wo = w >> 16;
    for (int c = 0; c < 4; ++c)
      dst[i * 4 + c] = static_cast<uint8_t>((fresh[i * 4 + c] * wn + old[i * 4 + c] * wo) >> 8);
  }
}

// Several steps' columns in one pass over the rows: a step stores one pixel
// into nearly every row, a cache line a store, so a pass that takes all the
// steps shown in one frame touches each row's few lines once instead of once
// a step. The columns of each row class are listed once a call.
void CopyBandRows(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, const uint16_t* rows,
                  int32_t n, int32_t h) {
  if (n <= 0 || h <= 0) return;
  // The count for row class q goes into slot q + 1, so the running sum below makes start[q] and
  // start[q + 1] the bounds of that class's columns. Rows {0b101, 0b001} give counts 2, 0, 1 for
  // classes 0, 1, 2 and then bounds 0, 2, 2, 3.
  std::array<int32_t, 17> start{};
  for (int32_t i = 0; i < n; ++i)
    for (uint32_t q = 0; q < 16; ++q) start[q + 1] += (rows[i] >> q) & 1;
  for (size_t q = 0; q < 16; ++q) start[q + 1] += start[q];
  // The frames of a running effect take a few dozen columns: those fit here.
  std::array<int32_t, 1024> near{};
  std::vector<int32_t> far;
  int32_t* columns = near.data();
  // A column can appear once for each of the 16 row classes, so 64 columns with all bits set just
  // fill the 1024 entries of the stack array; longer lists go to the heap.
  if (start[16] > static_cast<int32_t>(near.size())) {
    far.resize(static_cast<size_t>(start[16]));
    columns = far.data();
  }
  // fill[q] counts the entries already placed in class q. Columns are visited from left to right,
  // so each class's list stays in increasing address order. The entries are byte offsets, ready to
  // add to a row pointer.
  std::array<int32_t, 16> fill{};
  for (int32_t i = 0; i < n; ++i)
    for (uint32_t q = 0; q < 16; ++q)
      if ((rows[i] >> q) & 1) columns[start[q] + fill[q]++] = i * 4;
  for (int32_t y = 0; y < h; ++y) {
    const auto q = static_cast<size_t>(y % 16);
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    for (int32_t k = start[q]; k < start[q + 1]; ++k) Store32(d + columns[k], Load32(s + columns[k]));
  }
}

// The four bytes in two pairs of 16-bit lanes: each lane's sum is at most
// 255 * 256, so no lane carries into the next and the bytes are those of the
// per-byte rule.
void RuleStepPixels(uint8_t* dst, const uint8_t* fresh, const uint8_t* old, const uint32_t* pixels, int32_t count,
                    uint32_t weight) {
  const uint32_t wn = weight & 0xFFFF, wo = weight >> 16;
  for (int32_t k = 0; k < count; ++k) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(pixels[k]) * 4;
    const uint32_t f = Load32(fresh + at), o = Load32(old + at);
    const uint32_t even = (((f & 0x00FF00FFu) * wn + (o & 0x00FF00FFu) * wo) >> 8) & 0x00FF00FFu;
    // The odd bytes are shifted down before the multiplication, so their products already have the
    // wanted high byte in the place of bytes 1 and 3; masking replaces a shift down and back up.
    // Fresh 200 at 64 and old 100 at 192 sum to 32000 = 0x7D00, whose 0x7D is the result 125.
    const uint32_t odd = (((f >> 8) & 0x00FF00FFu) * wn + ((o >> 8) & 0x00FF00FFu) * wo) & 0xFF00FF00u;
    Store32(dst + at, even | odd);
  }
}

void CrossFadeChecker(uint8_t* row, const uint8_t* fresh, const uint8_t* old, int32_t width, int32_t first,
                      uint32_t a) {
  // x walks the full-width destination in steps of two while i walks the packed pictures one pixel
  // at a time, so the two indices must advance together.
  for (int32_t x = first, i = 0; x < width; x += 2, ++i)
    for (int c = 0; c < 3; ++c) {
      const uint32_t o = old[i * 4 + c];
      // Each quotient is rounded down on its own; merging them into one division would change some
      // bytes. Old 100, fresh 200, a = 128 gives 100 - 50 + 100 = 150. Equal old and fresh bytes
      // come out unchanged, since the same quotient is subtracted and added.
      row[x * 4 + c] = static_cast<uint8_t>(o - Div255(o * a) + Div255(fresh[i * 4 + c] * a));
    }
}

void MaskedBlit(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                     const uint8_t* mask, ptrdiff_t mask_stride, int32_t bit0, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    const uint8_t* m = mask + y * mask_stride;
    for (int32_t x = 0; x < w; ++x) {
      // With bit0 = 5, pixel 4 uses bit 9: byte 1 of the mask row, shifted right by 6.
      int32_t bit = bit0 + x;
      uint32_t keep = ((m[bit >> 3] >> (7 - (bit & 7))) & 1) ? 0xFFFFFFFFu : 0u;
      // Transparent pixels still have the source ORed in, so the source must be 0 there for the
      // destination to show through unchanged. Opaque pixels are replaced in all four bytes.
      Store32(d + x * 4, (Load32(d + x * 4) & keep) | Load32(s + x * 4));
    }
  }
}

void Fill(uint8_t* dst, ptrdiff_t dst_stride, uint32_t pixel, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    for (int32_t x = 0; x < w; ++x) Store32(d + x * 4, pixel);
  }
}

void StretchRow(const uint8_t* src_row, const StretchAxis& axis, int32_t j0, int32_t n, uint16_t* out) {
  for (int32_t j = 0; j < n; ++j) {
    // The axis tables cover the whole destination span, while `out` starts at the first visible
    // pixel, so only the table lookups add j0.
    int32_t jj = j0 + j;
    const uint8_t* p = src_row + static_cast<ptrdiff_t>(axis.first[jj]) * 4;
    const uint16_t* wt = axis.weight.data() + axis.offset[jj];
    // The weights of one destination pixel add up to 256, so each sum is at most 255 * 256 = 65280
    // and fits the 16-bit output.
    unsigned acc[4] = {0, 0, 0, 0};
    for (int32_t k = 0; k < axis.count[jj]; ++k)
      for (int c = 0; c < 4; ++c) acc[c] += wt[k] * p[k * 4 + c];
    for (int c = 0; c < 4; ++c) out[j * 4 + c] = static_cast<uint16_t>(acc[c]);
  }
}

// i0 and i1 count channel values, four to a pixel, not pixels; that is why StretchColumn passes
// dst_w * 4.
void StretchColumnSpan(const uint16_t* const* rows, const uint16_t* weights, int32_t n, uint8_t* dst, int32_t i0,
                       int32_t i1) {
  for (int32_t i = i0; i < i1; ++i) {
    uint32_t sum = 0;
    for (int32_t k = 0; k < n; ++k) sum += static_cast<uint32_t>(weights[k]) * rows[k][i];
    // Both passes scale by 256, hence the shift by 16, and 32768 rounds to nearest. The largest
    // sum, 65280 * 256 + 32768, still shifts down to 255, so no clamp is needed.
    dst[i] = static_cast<uint8_t>((sum + 32768) >> 16);
  }
}

void StretchColumn(const uint16_t* const* rows, const uint16_t* weights, int32_t n, uint8_t* dst, int32_t dst_w) {
  StretchColumnSpan(rows, weights, n, dst, 0, dst_w * 4);
}

// Each step copies the pixel written just before it, so the first one needs a valid pixel in front
// of `dst`.
void RepeatPixel(uint8_t* dst, int32_t n) {
  for (int32_t i = 0; i < n; ++i) std::memcpy(dst + i * 4, dst + i * 4 - 4, 4);
}

// Pixels must go one at a time and forwards, because later ones may read what earlier ones wrote:
// with d = 2 after pixels A B, n = 5 writes A B A B A. A single block copy would not give this
// repetition.
void CopyBack(uint8_t* dst, int32_t d, int32_t n) {
  const ptrdiff_t back = static_cast<ptrdiff_t>(d) * 4;
  for (int32_t i = 0; i < n; ++i) std::memcpy(dst + i * 4, dst + i * 4 - back, 4);
}

}  // namespace plain

namespace {

// The entries are matched to the fields of PixelKernels by position, so a new field there needs
// its entry at the same place here.
const PixelKernels kPlain = {SimdLevel::kPlain,   plain::BlendAlpha,    plain::BlendWeighted, plain::CopyGrid,
                             plain::CopyBandColumns,
                             plain::RuleStep,     plain::CrossFadeChecker, plain::MaskedBlit,
                             plain::Fill,         plain::StretchRow,    plain::StretchColumn,
                             plain::RepeatPixel,  plain::CopyBack,      plain::CopyBandRows,
                             plain::RuleStepPixels};

// Holds the address of a table and not null, since UsePixelKernels replaces a missing table with
// the plain one; Kernels() can therefore dereference it unchecked. Relaxed ordering makes the
// pointer swap atomic but orders no other memory.
std::atomic<const PixelKernels*> g_active{&kPlain};

}  // namespace

#if VN_X86_SIMD
// These are reached here only after a processor check: the tables through Sse2Kernels and
// Avx2Kernels, the blends through the tests in BlendConstant32With.
const PixelKernels& Sse2KernelTable();
const PixelKernels& Avx2KernelTable();
void BlendConstantSse2(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int32_t w,
                       int32_t h, int32_t a);
void BlendConstantAvx2(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int32_t w,
                       int32_t h, int32_t a);
#endif

// The alignment given to new must equal the one AlignedFree gives to delete. Failure comes back as
// a null buffer instead of an exception, and without `zeroed` the contents are undefined.
AlignedBuffer AllocatePixels(size_t bytes, bool zeroed) {
  if (bytes == 0) bytes = 1;
  auto* p = static_cast<uint8_t*>(::operator new[](bytes, std::align_val_t{64}, std::nothrow));
  if (p && zeroed) std::memset(p, 0, bytes);
  return AlignedBuffer(p);
}

const PixelKernels& PlainKernels() { return kPlain; }

SimdLevel BestSimdLevel() {
#if VN_X86_SIMD
  // Tested from the highest level down, since a processor with AVX2 also reports SSE2.
  if (__builtin_cpu_supports("avx2")) return SimdLevel::kAvx2;
  if (__builtin_cpu_supports("sse2")) return SimdLevel::kSse2;
#endif
  return SimdLevel::kPlain;
}

const PixelKernels* Sse2Kernels() {
#if VN_X86_SIMD
  if (BestSimdLevel() >= SimdLevel::kSse2) return &Sse2KernelTable();
#endif
  return nullptr;
}

const PixelKernels* Avx2Kernels() {
#if VN_X86_SIMD
  if (BestSimdLevel() >= SimdLevel::kAvx2) return &Avx2KernelTable();
#endif
  return nullptr;
}

const PixelKernels* KernelsFor(SimdLevel level) {
  switch (level) {
    case SimdLevel::kPlain: return &kPlain;
    case SimdLevel::kSse2: return Sse2Kernels();
    case SimdLevel::kAvx2: return Avx2Kernels();
  }
  // Reached for a value outside the enumerators; UsePixelKernels turns the null into the plain
  // table.
  return nullptr;
}

const PixelKernels& Kernels() { return *g_active.load(std::memory_order_relaxed); }

void UsePixelKernels(SimdLevel level) {
  const PixelKernels* k = KernelsFor(level);
  g_active.store(k ? k : &kPlain, std::memory_order_relaxed);
}

SimdLevel SelectPixelKernels(bool simd_allowed) {
  SimdLevel level = simd_allowed ? BestSimdLevel() : SimdLevel::kPlain;
  if (const char* cap = std::getenv("VN_SIMD")) {
    std::string_view v(cap);
    // Any value other than "plain" and "sse2" sets no limit below AVX2.
    SimdLevel limit = v == "plain" ? SimdLevel::kPlain : v == "sse2" ? SimdLevel::kSse2 : SimdLevel::kAvx2;
    // The minimum means the variable can lower the level but not raise it: "avx2" on an SSE2
    // processor stays at SSE2, and a disallowed SIMD stays plain.
    level = std::min(level, limit);
  }
  UsePixelKernels(level);
  return Kernels().level;
}

// Both lengths must be positive, because the weights divide by the source length and the spans by
// the destination length. Rebuilding replaces the old tables.
void StretchAxis::Build(int32_t src0, int32_t src_len, int32_t dst_len) {
  first.assign(static_cast<size_t>(dst_len), 0);
  count.assign(static_cast<size_t>(dst_len), 0);
  offset.assign(static_cast<size_t>(dst_len), 0);
  weight.clear();
  const int64_t s = src_len, d = dst_len;
  // Destination pixel j covers [j*s, (j+1)*s) in units where source pixel i
  // covers [i*d, (i+1)*d); the weights are the rounded running sums of the
  // overlaps, so they add up to exactly 256.
  for (int64_t j = 0; j < d; ++j) {
    int64_t lo = j * s, hi = (j + 1) * s;
    // The span is half open, so hi - 1 finds its last source pixel; using hi would add a neighbour
    // with no overlap whenever the span ends on a pixel border.
    int64_t i0 = lo / d, i1 = (hi - 1) / d;
    first[j] = static_cast<int32_t>(src0 + i0);
    count[j] = static_cast<int32_t>(i1 - i0 + 1);
    offset[j] = static_cast<int32_t>(weight.size());
    int64_t covered = 0, given = 0;
    for (int64_t i = i0; i <= i1; ++i) {
      covered += std::min(hi, (i + 1) * d) - std::max(lo, i * d);
      // Rounding the running total rather than each share makes the last value exactly 256.
      // Scaling 3 pixels to 2, the first destination pixel has overlaps 2 and 1: the totals round
      // to 171 and 256, giving weights 171 and 85.
      int64_t upto = (covered * 512 + s) / (2 * s);
      weight.push_back(static_cast<uint16_t>(upto - given));
      given = upto;
    }
  }
}

void StretchArea(const PixelPlane& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const PixelPlane& src,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, const PixelKernels& k) {
  if (!dst.Valid() || !src.Valid() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Cutting the source does not shrink the destination: sx = -10 with sw = 20 leaves source pixels
  // 0 to 9, which are then stretched over the full dw. The ends are added in 64 bits so that large
  // arguments cannot overflow.
  int32_t sx0 = std::max(sx, 0), sy0 = std::max(sy, 0);
  int32_t sx1 = static_cast<int32_t>(std::min<int64_t>(int64_t{sx} + sw, src.width));
  int32_t sy1 = static_cast<int32_t>(std::min<int64_t>(int64_t{sy} + sh, src.height));
  if (sx1 <= sx0 || sy1 <= sy0) return;
  // Here the cut only selects which pixels get written. The axes below are still built for the
  // full dw and dh, so a partly hidden picture keeps its scale.
  int32_t x0 = std::max(dx, 0), y0 = std::max(dy, 0);
  int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{dx} + dw, dst.width));
  int32_t y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{dy} + dh, dst.height));
  if (x1 <= x0 || y1 <= y0) return;

  StretchAxis ax, ay;
  ax.Build(sx0, sx1 - sx0, dw);
  ay.Build(sy0, sy1 - sy0, dh);
  const int32_t j0 = x0 - dx, n = x1 - x0;
  const int32_t r0 = ay.first[y0 - dy];
  // The first source rows do not decrease from one destination row to the next, so the last
  // visible row gives the end of the range.
  const int32_t r1 = ay.first[y1 - 1 - dy] + ay.count[y1 - 1 - dy];
  // First pass over every source row the visible destination rows need.
  std::vector<uint16_t> sums(static_cast<size_t>(r1 - r0) * n * 4);
  for (int32_t r = r0; r < r1; ++r)
    k.stretch_row(src.Row(r), ax, j0, n, sums.data() + static_cast<size_t>(r - r0) * n * 4);
  std::vector<const uint16_t*> rows;
  // The second pass starts after all needed source rows have been summed, so the source and
  // destination may share memory. Neighbouring destination rows that need the same source row
  // reuse its sums.
  for (int32_t y = y0; y < y1; ++y) {
    int32_t j = y - dy;
    rows.clear();
    for (int32_t t = 0; t < ay.count[j]; ++t)
      rows.push_back(sums.data() + static_cast<size_t>(ay.first[j] + t - r0) * n * 4);
    k.stretch_column(rows.data(), ay.weight.data() + ay.offset[j], ay.count[j], dst.At32(x0, y), n);
  }
}

void CopyPixels32(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int32_t w,
                  int32_t h) {
  size_t bytes = static_cast<size_t>(w) * 4;
  // When the destination lies later in memory, going from the top would overwrite source rows
  // before they are read, so the rows go from the bottom up. memmove handles overlap within a row.
  if (dst <= src) {
    for (int32_t y = 0; y < h; ++y) std::memmove(dst + y * dst_stride, src + y * src_stride, bytes);
  } else {
    for (int32_t y = h - 1; y >= 0; --y) std::memmove(dst + y * dst_stride, src + y * src_stride, bytes);
  }
}

void BlendConstant32(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int32_t w,
                     int32_t h, int32_t a, const PixelPlane* mask, int32_t mask_x, int32_t mask_y) {
  if (!mask) return BlendConstant32With(Kernels().level, dst, dst_stride, src, src_stride, w, h, a);
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* s = src + row * src_stride;
    uint8_t* d = dst + row * dst_stride;
    for (int32_t col = 0; col < w; ++col) {
      if (mask && GetBit1(*mask, mask_x + col, mask_y + row)) continue;
      for (int c = 0; c < 3; ++c) {
        // Each product is shifted on its own, which can lose one more than a joint shift: source
        // 200 over 100 at a = 128 gives 100 + 49 = 149.
        int32_t v = ((s[col * 4 + c] * a) >> 8) + ((d[col * 4 + c] * (255 - a)) >> 8);
        d[col * 4 + c] = static_cast<uint8_t>(std::min(v, 255));
      }
    }
  }
}

void BlendConstant32With(SimdLevel level, uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src,
                         ptrdiff_t src_stride, int32_t w, int32_t h, int32_t a) {
  // Keeps 255 - a from going negative in every form called below.
  a = std::clamp(a, 0, 255);
#if VN_X86_SIMD
  // An AVX2 request on a processor with SSE2 alone fails here and passes the next test, so it gets
  // the SSE2 form before the plain one is considered.
  if (level >= SimdLevel::kAvx2 && Avx2Kernels()) return BlendConstantAvx2(dst, dst_stride, src, src_stride, w, h, a);
  if (level >= SimdLevel::kSse2 && Sse2Kernels()) return BlendConstantSse2(dst, dst_stride, src, src_stride, w, h, a);
#endif
  plain::BlendConstant(dst, dst_stride, src, src_stride, w, h, a);
}

namespace plain {

// The arithmetic must stay the same as in the masked loop of BlendConstant32, so that masked and
// unmasked draws of one picture match.
void BlendConstant(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int32_t w, int32_t h,
                   int32_t a) {
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* s = src + row * src_stride;
    uint8_t* d = dst + row * dst_stride;
    for (int32_t col = 0; col < w; ++col)
      for (int c = 0; c < 3; ++c) {
        int32_t v = ((s[col * 4 + c] * a) >> 8) + ((d[col * 4 + c] * (255 - a)) >> 8);
        d[col * 4 + c] = static_cast<uint8_t>(std::min(v, 255));
      }
  }
}

}  // namespace plain

void ExpandIndexed8(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                    const uint8_t* palette, int32_t w, int32_t h) {
  // The fourth byte is cleared once per palette entry instead of once per pixel. All 256 entries
  // are read, so the palette must hold 1024 bytes even if the picture uses few indices.
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = Load32(palette + i * 4) & 0x00FFFFFFu;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    const uint8_t* s = src + y * src_stride;
    for (int32_t x = 0; x < w; ++x) Store32(d + x * 4, table[s[x]]);
  }
}

// Applying the same pixel value twice restores the original contents.
void XorPixels32(uint8_t* dst, ptrdiff_t dst_stride, uint32_t pixel, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * dst_stride;
    for (int32_t x = 0; x < w; ++x) Store32(d + x * 4, Load32(d + x * 4) ^ pixel);
  }
}

namespace {

// Eight bits of a row starting at bit position p (which may be negative: the
// bits before the row read as 0), most significant first.
inline unsigned Fetch8(const uint8_t* row, int64_t p, int64_t row_bytes) {
  // All eight bits lie before the row; returning here also keeps the shift by `before` at 7 or
  // less.
  if (p <= -8) return 0;
  // Before the row: the first byte shifted right by the bits that are missing.
  const unsigned before = p < 0 ? static_cast<unsigned>(-p) : 0;
  if (p < 0) p = 0;
  const int64_t byte = p >> 3;
  const unsigned sh = static_cast<unsigned>(p & 7);
  // Two neighbouring bytes form a 16-bit window. For p = 13 it holds bytes 1 and 2, and the shift
  // by 3 leaves the last three bits of byte 1 followed by the first five of byte 2.
  unsigned v = static_cast<unsigned>(row[byte]) << 8;
  // The second byte is read only if it is needed and inside the row; otherwise the missing bits
  // are 0. The first byte is not checked, so p must lie before the row's end.
  if (sh && byte + 1 < row_bytes) v |= row[byte + 1];
  return ((v >> (8 - sh)) & 0xFF) >> before;
}

// Bits of byte `byte` of a row that lie in [x, x + w).
inline unsigned ByteMask(int64_t byte, int64_t x, int64_t w) {
  // The byte must touch the range, as the callers' first-to-last loops ensure; otherwise the shift
  // counts leave 0 to 8. For byte 1, x = 10, w = 3: lo = 2, hi = 5, and 0x3F & ~0x07 = 0x38.
  int64_t q0 = byte * 8;
  int64_t lo = std::max<int64_t>(x - q0, 0), hi = std::min<int64_t>(x + w - q0, 8);
  return (0xFFu >> lo) & ~(0xFFu >> hi) & 0xFF;
}

}  // namespace

void BitBlt1(const PixelPlane& dst, int32_t dx, int32_t dy, const PixelPlane& src, int32_t sx, int32_t sy, int32_t w,
             int32_t h, BitOp op) {
  if (w <= 0 || h <= 0) return;
  PixelPlane from = src;
  std::vector<uint8_t> copy;
  // Sharing is recognised by equal base pointers. Whole rows are copied, so sx stays valid while
  // sy restarts at 0.
  if (src.bits == dst.bits) {
    // Within one plane: read from a copy of the source rows.
    copy.resize(static_cast<size_t>(h) * src.stride);
    for (int32_t y = 0; y < h; ++y) std::memcpy(copy.data() + y * src.stride, src.Row(sy + y), src.stride);
    from.bits = copy.data();
    from.height = h;
    sy = 0;
  }
  const int64_t first = dx >> 3, last = (int64_t{dx} + w - 1) >> 3;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = dst.Row(dy + y);
    const uint8_t* s = from.Row(sy + y);
    for (int64_t b = first; b <= last; ++b) {
      unsigned m = ByteMask(b, dx, w);
      // The first destination byte may begin before dx, making the position negative: dx = 3, sx =
      // 0 asks for p = -3. Fetch8 supplies zeros there and the mask discards them.
      unsigned v = Fetch8(s, int64_t{sx} + (b * 8 - dx), from.stride);
      unsigned old = d[b];
      // Bits outside the rectangle survive both operations: copy merges the old ones back in, and
      // AND sees ones there through ~m.
      d[b] = static_cast<uint8_t>(op == BitOp::kCopy ? (old & ~m) | (v & m) : old & (v | ~m));
    }
  }
}

void FillBits1(const PixelPlane& dst, int32_t x, int32_t y, int32_t w, int32_t h, bool value) {
  if (w <= 0 || h <= 0) return;
  const int64_t first = x >> 3, last = (int64_t{x} + w - 1) >> 3;
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* d = dst.Row(y + r);
    for (int64_t b = first; b <= last; ++b) {
      unsigned m = ByteMask(b, x, w);
      d[b] = static_cast<uint8_t>(value ? d[b] | m : d[b] & ~m);
    }
  }
}

void BlackToBits(const PixelPlane& src, int32_t x, int32_t y0, int32_t w, int32_t h, const PixelPlane& dst) {
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src.At32(x, y0 + y);
    uint8_t* d = dst.Row(y);
    for (int32_t i = 0; i < w; ++i) {
      // Each bit is either set or cleared, so `dst` needs no clearing first, and bits past w in
      // the last byte keep their value.
      uint8_t bit = static_cast<uint8_t>(0x80 >> (i & 7));
      if ((Load32(s + i * 4) & 0x00FFFFFFu) == 0) d[i >> 3] |= bit;
      else d[i >> 3] &= static_cast<uint8_t>(~bit);
    }
  }
}

void SplitCheckerboard(const PixelPlane& src, uint8_t* out) {
  const ptrdiff_t half = CheckerHalfRowBytes(src.width);
  for (int32_t parity = 0; parity < 2; ++parity)
    for (int32_t y = 0; y < src.height; ++y, out += half) {
      const uint8_t* row = src.Row(y);
      uint8_t* o = out;
      // This starting column must match the ones in CrossFadeCheckerFrame and TableCheckerFrame:
      // parity 0 starts row 0 at pixel 1 and row 1 at pixel 0.
      for (int32_t x = (y + 1 + parity) & 1; x < src.width; x += 2, o += 4) std::memcpy(o, row + x * 4, 4);
    }
}

void CrossFadeCheckerFrame(const PixelPlane& dst, const uint8_t* fresh, const uint8_t* old, int32_t parity,
                           uint32_t a, const PixelKernels& k) {
  const ptrdiff_t half = CheckerHalfRowBytes(dst.width);
  for (int32_t y = 0; y < dst.height; ++y) {
    // Parity 1 skips the dst.height half rows of the first half, following the layout
    // SplitCheckerboard writes.
    const ptrdiff_t at = (static_cast<ptrdiff_t>(parity) * dst.height + y) * half;
    k.cross_fade_checker(dst.Row(y), fresh + at, old + at, dst.width, (y + 1 + parity) & 1, a);
  }
}

// At a = 255 the tables return the picture byte unchanged, at a = 0 the colour. Colour 100,
// picture 200, a = 51 gives (20400 + 10200) / 255 = 120.
void ColorFadeTables(uint8_t (*tables)[256], const uint8_t* colour, uint32_t a) {
  for (int c = 0; c < 3; ++c)
    for (uint32_t i = 0; i < 256; ++i) tables[c][i] = static_cast<uint8_t>((colour[c] * (255 - a) + i * a) / 255);
}

// Reads from the separate picture and not from `dst`, so rounding does not build up from frame to
// frame. Refreshing the whole plane takes one call for each parity.
void TableCheckerFrame(const PixelPlane& dst, const uint8_t* picture, ptrdiff_t picture_stride,
                       const uint8_t (*tables)[256], int32_t parity) {
  for (int32_t y = 0; y < dst.height; ++y) {
    uint8_t* row = dst.Row(y);
    const uint8_t* in = picture + static_cast<ptrdiff_t>(y) * picture_stride;
    for (int32_t x = (y + 1 + parity) & 1; x < dst.width; x += 2) {
      row[x * 4] = tables[0][in[x * 3]];
      row[x * 4 + 1] = tables[1][in[x * 3 + 1]];
      row[x * 4 + 2] = tables[2][in[x * 3 + 2]];
    }
  }
}

}  // namespace engine
