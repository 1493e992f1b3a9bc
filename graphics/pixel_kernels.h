// Pixel kernels over plain pixel memory, shared by every surface type of the
// engine's programs.
//
// Layouts (binding for all of them):
// - 32-bit plane: rows of 4-byte pixels in memory order blue, green, red and a
//   fourth byte (a little-endian uint32 0xXXRRGGBB); `stride` in bytes.
// - 8-bit plane: one byte per pixel (palette indices or alpha values).
// - 1-bit plane (mask): most significant bit first; 1 = white = transparent.
//
// The plain kernels are the reference. The hot ones also have SSE2 and AVX2
// forms (pixel_kernels_sse2.cpp, pixel_kernels_avx2.cpp) that write the same
// bytes; the table in use is chosen once at start (SelectPixelKernels).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace engine {

// A view of pixel memory; the owner keeps the memory alive.
struct PixelPlane {
  uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t stride = 0;  // bytes per row

  uint8_t* Row(int32_t y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
  uint8_t* At32(int32_t x, int32_t y) const { return Row(y) + static_cast<ptrdiff_t>(x) * 4; }
  bool Valid() const { return bits && width > 0 && height > 0; }
};

// Pixel memory, aligned to 64 bytes for the SIMD kernels.
struct AlignedFree {
  void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{64}); }
};
using AlignedBuffer = std::unique_ptr<uint8_t[], AlignedFree>;
// Null when the memory is not there; zero-filled when asked.
AlignedBuffer AllocatePixels(size_t bytes, bool zeroed);

// Colour references keep red in the low byte; pixels keep blue in the low byte.
inline uint32_t MakeColorRef(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (static_cast<uint32_t>(b) << 16); }
inline uint32_t PixelOfColorRef(uint32_t ref) {
  return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}
inline bool IsBlackColorRef(uint32_t ref) { return (ref & 0xFFFFFF) == 0; }

// Row bytes of the padded layouts: a multiple of 4 bytes.
inline ptrdiff_t PaddedRowBytes8(int32_t width) { return (static_cast<ptrdiff_t>(width) + 3) & ~ptrdiff_t{3}; }
inline ptrdiff_t PaddedRowBytes1(int32_t width) { return ((static_cast<ptrdiff_t>(width) + 31) / 32) * 4; }

// Weights of one axis of the area-average scaler: destination pixel j takes
// source pixels first[j] .. first[j] + count[j] - 1 with weights that sum to
// exactly 256 (`offset[j]` indexes `weight`).
struct StretchAxis {
  std::vector<int32_t> first;
  std::vector<int32_t> count;
  std::vector<int32_t> offset;
  std::vector<uint16_t> weight;
  // Source span [src0, src0 + src_len) onto destination span of dst_len.
  void Build(int32_t src0, int32_t src_len, int32_t dst_len);
};

enum class SimdLevel : uint8_t { kPlain = 0, kSse2 = 1, kAvx2 = 2 };

struct PixelKernels {
  SimdLevel level = SimdLevel::kPlain;

  // Each of blue, green, red and the fourth byte:
  // dst := (src * a + dst * (256 - a)) >> 8, a from the 8-bit alpha row; a = 0
  // leaves dst as it is. `w` pixels in each of `h` rows.
  void (*blend_alpha)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                      const uint8_t* alpha, ptrdiff_t alpha_stride, int32_t w, int32_t h);

  // Constant-weight blend through an alpha row: with e = table[alpha], every
  // pixel with e > 0 gets blue, green, red := (src * e + dst * (255 - e)) >> 8
  // and its fourth byte 0; e = 0 leaves the pixel. `table` has 256 entries,
  // each at most 255.
  void (*blend_weighted)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                         const uint8_t* alpha, ptrdiff_t alpha_stride, const uint8_t* table, int32_t w,
                         int32_t h);

  // The scattered copies of the dissolve effects: 32-bit pixel (i, j) for
  // i < nx, j < ny lies at byte j * row_step + i * x_step * 4 of each plane.
  void (*copy_grid)(uint8_t* dst, ptrdiff_t dst_row_step, const uint8_t* src, ptrdiff_t src_row_step, int32_t x_step,
                    int32_t nx, int32_t ny);

  // One step of the band dissolve by columns: column i (0 <= i < n, n at most
  // 16) of a `h`-row band takes its 32-bit pixels in the rows y < h with
  // y % 16 == cls[i]; a class of 16 or more takes none. Rows are read and
  // written in increasing order, so source and destination must not overlap.
  // One form serves every table: the pixels are single scattered words, which
  // vector registers do not move faster; the gain is in the order.
  void (*copy_band_columns)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                            const uint8_t* cls, int32_t n, int32_t h);

  // The frame of the rule transitions over `n` pixels in a row: with m the
  // pixel's mask byte and W = weights[m] (new weight in the low 16 bits, old
  // weight in the high 16, each at most 256 and summing to at most 256),
  // each of the four bytes := (fresh * new weight + old * old weight) >> 8.
  void (*rule_step)(uint8_t* dst, const uint8_t* fresh, const uint8_t* old, const uint8_t* mask,
                    const uint32_t* weights, int32_t n);

  // One row of a cross-fade frame over a checkerboard: every pixel x < width
  // with x % 2 == first (first 0 or 1) gets blue, green, red := o - o * a / 255
  // + f * a / 255 (each quotient rounded down, a at most 255) from its fresh
  // byte f and old byte o; its fourth byte and the other pixels are left.
  // `fresh` and `old` hold only the pixels written, in order (pixel x at
  // (x - first) / 2): 32-bit pixels whose fourth bytes are unused. Kept so, a
  // frame reads half of each picture, in whole vectors.
  void (*cross_fade_checker)(uint8_t* row, const uint8_t* fresh, const uint8_t* old, int32_t width, int32_t first,
                             uint32_t a);

  // The transparent draw of a mask-mode picture: dst := (dst AND m) OR src,
  // m all ones where the source mask bit is 1 (transparent) and zero where it
  // is 0. The mask bit of pixel i of a row is bit `mask_bit0 + i` of the mask
  // row, counted from the most significant bit of its first byte.
  void (*masked_blit)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                      const uint8_t* mask, ptrdiff_t mask_stride, int32_t mask_bit0, int32_t w, int32_t h);

  // Every pixel of the rectangle := `pixel` (all four bytes).
  void (*fill)(uint8_t* dst, ptrdiff_t dst_stride, uint32_t pixel, int32_t w, int32_t h);

  // First pass of the area-average scaler: one source row (32-bit pixels,
  // indices as `axis` gives them) into 4 sums per destination pixel j0 ..
  // j0 + n - 1 (each the 256-weighted sum of a channel, at most 255 * 256).
  void (*stretch_row)(const uint8_t* src_row, const StretchAxis& axis, int32_t j0, int32_t n, uint16_t* out);
  // Second pass: `n` rows of sums with weights summing to 256 into one row of
  // 32-bit pixels: each byte := (sum of weight * value + 32768) >> 16.
  void (*stretch_column)(const uint16_t* const* rows, const uint16_t* weights, int32_t n, uint8_t* dst,
                         int32_t dst_w);

  // Run-length decoding of 32-bit pixels. `n` copies of the pixel just
  // before `dst`.
  void (*repeat_pixel)(uint8_t* dst, int32_t n);
  // Pixel i := pixel i - d for i = 0 .. n - 1 in increasing order (d >= 1),
  // so a copy that overlaps its own output repeats it.
  void (*copy_back)(uint8_t* dst, int32_t d, int32_t n);

  // Several steps of the band dissolve by columns in one pass: column i
  // (0 <= i < n) takes its 32-bit pixels in the rows y < h whose bit y % 16
  // of rows[i] is set. Each row is visited once, its pixels in increasing
  // order; source and destination must not overlap. Only the pixels of the
  // columns' rows are read and written. The AVX2 form moves 8-pixel chunks
  // with masked moves; the other tables take the plain form.
  void (*copy_band_rows)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                         const uint16_t* rows, int32_t n, int32_t h);

  // The rule frame over a list of pixels that share one weight word W (as
  // rule_step has it): for each of the `count` pixel numbers p in `pixels`,
  // the four bytes of pixel p := (fresh * new weight + old * old weight) >> 8.
  // The same bytes rule_step gives those pixels.
  void (*rule_step_pixels)(uint8_t* dst, const uint8_t* fresh, const uint8_t* old, const uint32_t* pixels,
                           int32_t count, uint32_t weight);
};

// The plain table and the SIMD ones this processor can run (null otherwise).
const PixelKernels& PlainKernels();
const PixelKernels* Sse2Kernels();
const PixelKernels* Avx2Kernels();
const PixelKernels* KernelsFor(SimdLevel level);
// The highest level this processor runs.
SimdLevel BestSimdLevel();

// The table in use. Plain until SelectPixelKernels is called.
const PixelKernels& Kernels();
// Chooses the table once at start: the plain one when `simd_allowed` is false
// (the settings' `m_mmxAvailable` clear), else the best the processor runs,
// capped by the environment switch VN_SIMD ("plain", "sse2", "avx2").
// Returns the level chosen.
SimdLevel SelectPixelKernels(bool simd_allowed);
// Forces a level (tests and benchmarks); a level the processor lacks gives plain.
void UsePixelKernels(SimdLevel level);

// Plain helpers that have no SIMD form (cold or bit-level work).

// Copies w x h 32-bit pixels, rows in the order that makes overlapping
// copies within one plane correct (memmove per row).
void CopyPixels32(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int32_t w, int32_t h);
// The constant-weight blend of both layer managers: blue, green and red of
// each of w x h pixels := min(255, (src * a >> 8) + (dst * (255 - a) >> 8)),
// a at most 255; the fourth byte is kept. With a `mask` plane (1 bit a
// pixel), pixels whose bit (mask_x + i, mask_y + row) is 1 are left.
// Without a mask the form of the kernels in use runs (Kernels().level).
void BlendConstant32(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int32_t w,
                     int32_t h, int32_t a, const PixelPlane* mask = nullptr, int32_t mask_x = 0, int32_t mask_y = 0);
// The unmasked blend in the form of `level` (the plain one when this
// processor lacks it); every form gives the same bytes.
void BlendConstant32With(SimdLevel level, uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src,
                         ptrdiff_t src_stride, int32_t w, int32_t h, int32_t a);
// 8-bit indices through a 256-entry table of 4-byte (blue, green, red, x)
// entries into 32-bit pixels with the fourth byte 0.
void ExpandIndexed8(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                    const uint8_t* palette, int32_t w, int32_t h);
// Every pixel's first three bytes XOR those of `pixel`; the fourth byte XOR
// pixel's fourth byte.
void XorPixels32(uint8_t* dst, ptrdiff_t dst_stride, uint32_t pixel, int32_t w, int32_t h);

// 1-bit planes. Rectangles are given in pixels; the planes must hold them.
enum class BitOp { kCopy, kAnd };
// dst bits (dx.., dy..) op= src bits (sx.., sy..), w x h. Within one plane an
// overlapping copy is correct.
void BitBlt1(const PixelPlane& dst, int32_t dx, int32_t dy, const PixelPlane& src, int32_t sx, int32_t sy, int32_t w,
             int32_t h, BitOp op);
void FillBits1(const PixelPlane& dst, int32_t x, int32_t y, int32_t w, int32_t h, bool value);
// Bit i of row y of `dst` (from bit 0) := 1 where the 32-bit pixel (x + i, y0 + y)
// of `src` has blue, green and red all 0.
void BlackToBits(const PixelPlane& src, int32_t x, int32_t y0, int32_t w, int32_t h, const PixelPlane& dst);
inline bool GetBit1(const PixelPlane& p, int32_t x, int32_t y) { return (p.Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
inline void SetBit1(const PixelPlane& p, int32_t x, int32_t y, bool v) {
  uint8_t& b = p.Row(y)[x >> 3];
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  b = v ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
}

// The whole area-average scale of src rectangle (sx, sy, sw, sh) onto a
// destination rectangle (dx, dy, dw, dh); only destination pixels inside
// `dst` are written, and a source rectangle reaching outside `src` is first
// cut to it. Equal sizes copy exactly.
void StretchArea(const PixelPlane& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const PixelPlane& src,
                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, const PixelKernels& k);

// The checkerboard frames of the fades of every layer manager. Half of the
// pixels of `dst` are written each frame: with parity 0 the odd pixels of
// even rows and the even pixels of odd rows, with parity 1 the others.

// The pictures of a cross-fade are kept split by the checkerboard: half p
// (p = 0, 1) holds, row after row, the pixels a frame of parity p writes, each
// row `CheckerHalfRowBytes(width)` bytes apart; CheckerSplitBytes bytes in all.
inline ptrdiff_t CheckerHalfRowBytes(int32_t width) { return (static_cast<ptrdiff_t>(width) + 1) / 2 * 4; }
inline size_t CheckerSplitBytes(int32_t width, int32_t height) {
  return static_cast<size_t>(CheckerHalfRowBytes(width)) * 2 * static_cast<size_t>(height);
}
// The plane's 32-bit pixels into that split form at `out`.
void SplitCheckerboard(const PixelPlane& src, uint8_t* out);
// A cross-fade frame: the kernel's cross_fade_checker on each row of `dst`
// from the half `parity` of the split pictures `fresh` and `old` (of the
// plane's size).
void CrossFadeCheckerFrame(const PixelPlane& dst, const uint8_t* fresh, const uint8_t* old, int32_t parity,
                           uint32_t a, const PixelKernels& k);
// A frame through three 256-entry tables (blue, green, red): blue, green and
// red of each pixel written := tables[c][picture byte c], the picture kept
// as 3 bytes a pixel (blue, green, red), `picture_stride` bytes a row; the
// fourth bytes are left.
// The colour fade's tables at level a (0..255): tables[c][v] := (colour[c] *
// (255 - a) + v * a) / 255 for the channels blue, green, red.
void ColorFadeTables(uint8_t (*tables)[256], const uint8_t* colour, uint32_t a);
void TableCheckerFrame(const PixelPlane& dst, const uint8_t* picture, ptrdiff_t picture_stride,
                       const uint8_t (*tables)[256], int32_t parity);

}  // namespace engine
