/*
 * Turns Windows icon data into 32-bit ARGB pixels, top row first, and draws a built-in icon that
 * needs no data. DecodeIcon walks the directory, picks the entry that best fits the wanted width
 * and hands its bytes to DecodeIconDib, which can also be called directly on a bare bitmap. Both
 * check sizes and offsets against the buffer before reading and return false on bad input, with
 * the output image left as it was.
 */
#include "platform/ico.h"

#include <climits>

namespace plat {

namespace {

// Built byte by byte, so the data may be unaligned and the host's byte order doesn't matter. The
// caller checks the bounds.
uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool DecodeIconDib(const uint8_t* d, size_t n, IconImage& out) {
  if (!d) return false;
  if (n < 40) return false;
  uint32_t header = U32(d);
  if (header < 40 || header > n) return false;
  int32_t w = static_cast<int32_t>(U32(d + 4));
  int32_t h2 = static_cast<int32_t>(U32(d + 8));  // image and mask stacked
  uint32_t bpp = U16(d + 14);
  uint32_t compression = U32(d + 16);
  uint32_t used = U32(d + 32);
  if (w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || (h2 % 2) != 0 || compression != 0) return false;
  int32_t h = h2 / 2;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // A count of 0 means the full table for the depth, so 4 bits gives 16 entries.
  size_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
  if (colours > 256) return false;
  size_t pos = header;
  // Compared with what is left rather than by adding to pos: header <= n is already known, so n -
  // pos can't wrap.
  if (colours * 4 > n - pos) return false;
  const uint8_t* palette = d + pos;
  pos += colours * 4;
  // Rows are padded to 4 bytes: 17 pixels at 4 bits are 68 bits, so 12 bytes; the mask row for
  // them takes 4.
  size_t xor_row = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  size_t and_row = ((static_cast<size_t>(w) + 31) / 32) * 4;
  size_t need = xor_row * static_cast<size_t>(h) + and_row * static_cast<size_t>(h);
  if (need > n - pos) return false;
  const uint8_t* xor_bits = d + pos;
  const uint8_t* and_bits = xor_bits + xor_row * static_cast<size_t>(h);
  out.width = w;
  out.height = h;
  out.argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  bool any_alpha = false;
  for (int32_t y = 0; y < h; ++y) {
    // Rows are stored bottom up, in the image and the mask alike, so output row 0 reads the last
    // stored one.
    const uint8_t* row = xor_bits + xor_row * static_cast<size_t>(h - 1 - y);
    const uint8_t* mask = and_bits + and_row * static_cast<size_t>(h - 1 - y);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t px = 0;
      if (bpp <= 8) {
        size_t bit = static_cast<size_t>(x) * bpp;
        // The leftmost pixel sits in the high bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 0, the low half.
        uint32_t idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // A short palette can leave indices without a colour; they take entry 0 instead of reading
        // past the table.
        if (idx >= colours) idx = 0;
        const uint8_t* c = palette + idx * 4;
        px = 0xFF000000u | static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
      } else {
        const uint8_t* c = row + static_cast<size_t>(x) * (bpp / 8);
        uint32_t a = bpp == 32 ? c[3] : 0xFF;
        if (bpp == 32 && a) any_alpha = true;
        px = a << 24 | static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | c[0];
      }
      bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
      if (transparent && (bpp != 32 || !any_alpha)) px &= 0x00FFFFFFu;
      out.argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = px;
    }
  }
  // A 32-bit entry without any alpha is opaque where the mask says so.
  if (bpp == 32 && !any_alpha) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* mask = and_bits + and_row * static_cast<size_t>(h - 1 - y);
      for (int32_t x = 0; x < w; ++x) {
        uint32_t& px = out.argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
        px = transparent ? (px & 0x00FFFFFFu) : (px | 0xFF000000u);
      }
    }
  }
  return true;
}

bool DecodeIcon(const uint8_t* data, size_t size, int32_t want, IconImage& out) {
  if (!data || size < 6 || U16(data) != 0 || U16(data + 2) != 1) return false;
  uint32_t count = U16(data + 4);
  if (count == 0 || 6 + static_cast<size_t>(count) * 16 > size) return false;
  int best = -1;
  int64_t best_score = INT64_MIN;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + i * 16;
    // The width is one byte, so 256 is stored as 0.
    int32_t w = e[0] ? e[0] : 256;
    uint32_t bits = U16(e + 6);
    uint32_t bytes = U32(e + 8);
    uint32_t offset = U32(e + 12);
    // The offset is tested first so that the subtraction can't wrap. The 40-byte minimum also
    // covers the signature read below.
    if (offset > size || bytes > size - offset || bytes < 40) continue;
    if (U32(data + offset) == 0x474E5089u) continue;  // a PNG entry
    // An exact width wins, then the smallest larger one, then the largest smaller one. For want =
    // 32, widths 16, 48 and 256 score 16, 499952 and 499744, so 48 is taken. The factor 64 lets
    // depths up to 32 bits only break ties; on equal scores the first entry stays.
    int64_t score = w == want ? 1000000 : (w > want ? 500000 - w : w);
    score = score * 64 + bits;
    if (score > best_score) {
      best_score = score;
      best = static_cast<int>(i);
    }
  }
  if (best < 0) return false;
  const uint8_t* e = data + 6 + static_cast<size_t>(best) * 16;
  return DecodeIconDib(data + U32(e + 12), U32(e + 8), out);
}

IconImage DefaultIcon() {
  // A page with a speech balloon, drawn here so no asset is needed.
  IconImage icon;
  icon.width = icon.height = 32;
  icon.argb.assign(32 * 32, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint32_t px = 0;
      if (x >= 4 && x < 28 && y >= 2 && y < 30) px = 0xFFF4F0E6u;
      if ((x == 4 || x == 27 || y == 2 || y == 29) && px) px = 0xFF30343Cu;
      int dx = x - 16, dy = y - 13;
      // An ellipse around (16, 13), reaching 10 pixels sideways (4 * 100 = 400) and 6 up and down
      // (9 * 36 = 324).
      if (dx * dx * 4 + dy * dy * 9 <= 400) px = 0xFF3A6EA5u;
      // The balloon's tail, narrowing to the single pixel x = 10 at y = 22.
      if (x >= 10 && x < 14 && y >= 17 && y < 23 && x - 10 <= 22 - y) px = 0xFF3A6EA5u;
      icon.argb[static_cast<size_t>(y * 32 + x)] = px;
    }
  }
  return icon;
}

}  // namespace plat
