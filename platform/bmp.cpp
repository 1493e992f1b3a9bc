/*
 * Converts between 32-bit pixels, blue in the low byte, and BMP file bytes held in memory. Writing
 * goes from Bmp24Headers through EncodeBmp24 to WriteBmp24, all relying on Bmp24RowBytes for the
 * padded row size. ReadBmp takes 24 or 32 bits per pixel and gives back tightly packed rows, top
 * row first.
 */
#include "platform/bmp.h"

#include "platform/byte_order.h"
#include "platform/files.h"

namespace plat {

namespace {
// These helpers do not check bounds: the vector must already reach past the field at `at`.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) { PutLe16(&b[at], v); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { PutLe32(&b[at], v); }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) { return GetLe32(&b[at]); }
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return GetLe16(&b[at]);
}
}  // namespace

// Rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16.
size_t Bmp24RowBytes(int32_t width) { return (static_cast<size_t>(width) * 3 + 3) & ~size_t{3}; }

std::vector<uint8_t> Bmp24Headers(int32_t width, int32_t height) {
  const size_t image = Bmp24RowBytes(width) * static_cast<size_t>(height);
  std::vector<uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(54 + image));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  Put32(b, 34, static_cast<uint32_t>(image));
  return b;
}

// `pitch` counts pixels, not bytes, since it is added to a uint32_t pointer. The top byte of a
// pixel is dropped.
std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) {
  const size_t row = Bmp24RowBytes(width);
  std::vector<uint8_t> b = Bmp24Headers(width, height);
  b.resize(54 + row * static_cast<size_t>(height), 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<ptrdiff_t>(y) * pitch;
    // A positive height in the header means bottom row first, so source row 0 lands last in the
    // file.
    uint8_t* dst = &b[54 + row * static_cast<size_t>(height - 1 - y)];
    for (int32_t x = 0; x < width; ++x) {
      dst[3 * x] = static_cast<uint8_t>(src[x]);
      dst[3 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
      dst[3 * x + 2] = static_cast<uint8_t>(src[x] >> 16);
    }
  }
  return b;
}

bool WriteBmp24(const std::filesystem::path& path, const uint32_t* pixels, int32_t width, int32_t height,
                int32_t pitch) {
  std::vector<uint8_t> b = EncodeBmp24(pixels, width, height, pitch);
  return WriteWholeFile(path, b.data(), b.size());
}

// The outputs are written only after every check has passed; on false they keep their old values.
bool ReadBmp(const std::vector<uint8_t>& b, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t offset = Get32(b, 10);
  int32_t w = static_cast<int32_t>(Get32(b, 18));
  int32_t h = static_cast<int32_t>(Get32(b, 22));
  uint16_t bpp = Get16(b, 28);
  uint32_t compression = Get32(b, 30);
  if ((bpp != 24 && bpp != 32) || (compression != 0 && compression != 3)) return false;
  bool top_down = h < 0;
  if (top_down) h = -h;
  // The limit also keeps the size product small: 16384 rows of 65536 bytes is 2^30, which fits
  // even a 32-bit size_t.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
  size_t bytes = bpp / 8;
  size_t row = (static_cast<size_t>(w) * bytes + 3) & ~size_t{3};
  // Testing the offset first keeps the subtraction from wrapping below zero.
  if (offset > b.size() || row * static_cast<size_t>(h) > b.size() - offset) return false;
  width = w;
  height = h;
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = &b[offset + row * static_cast<size_t>(top_down ? y : h - 1 - y)];
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = src + bytes * static_cast<size_t>(x);
      // A fourth byte in 32-bit files is ignored, so the top byte of the result is 0.
      pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    }
  }
  return true;
}

}  // namespace plat
