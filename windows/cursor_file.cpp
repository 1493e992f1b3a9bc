#include "windows/cursor_file.h"

#include <cstring>

namespace engine {

namespace {

// Every field is read through this bounded view.
class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool Has(size_t at, size_t len) const { return at <= n_ && len <= n_ - at; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(d_[at] | d_[at + 1] << 8); }
  uint32_t U32(size_t at) const {
    return static_cast<uint32_t>(d_[at]) | static_cast<uint32_t>(d_[at + 1]) << 8 |
           static_cast<uint32_t>(d_[at + 2]) << 16 | static_cast<uint32_t>(d_[at + 3]) << 24;
  }
  bool Tag(size_t at, const char* tag) const { return Has(at, 4) && std::memcmp(d_ + at, tag, 4) == 0; }
  const uint8_t* At(size_t at) const { return d_ + at; }
  size_t size() const { return n_; }
  Bytes Sub(size_t at, size_t len) const { return Bytes(d_ + at, len); }

 private:
  const uint8_t* d_;
  size_t n_;
};

constexpr int32_t kMaxSide = 256;

// One image of the directory: a BMP without its file header, the colour
// plane over twice the height (colour rows, then the 1-bit mask rows),
// bottom row first.
bool DecodeImage(const Bytes& b, CursorPicture& out) {
  if (!b.Has(0, 40)) return false;
  uint32_t header = b.U32(0);
  if (header < 40 || !b.Has(0, header)) return false;
  int32_t width = static_cast<int32_t>(b.U32(4));
  int32_t height2 = static_cast<int32_t>(b.U32(8));
  uint16_t planes = b.U16(12);
  uint16_t bits = b.U16(14);
  uint32_t compression = b.U32(16);
  uint32_t used = b.U32(32);
  if (planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (width <= 0 || width > kMaxSide || height2 <= 0 || height2 % 2 != 0 || height2 / 2 > kMaxSide) return false;
  int32_t height = height2 / 2;
  size_t colours = 0;
  if (bits <= 8) {
    size_t full = size_t{1} << bits;
    colours = used == 0 ? full : used;
    if (colours > full) return false;
  }
  size_t palette = header;
  size_t pixels = palette + colours * 4;
  size_t colour_stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  size_t mask_stride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  size_t mask = pixels + colour_stride * static_cast<size_t>(height);
  if (!b.Has(pixels, colour_stride * static_cast<size_t>(height)) ||
      !b.Has(mask, mask_stride * static_cast<size_t>(height)))
    return false;

  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  bool has_alpha = false;
  for (int32_t y = 0; y < height && bits == 32; ++y)
    for (int32_t x = 0; x < width && !has_alpha; ++x)
      has_alpha = b.At(pixels + colour_stride * static_cast<size_t>(y) + static_cast<size_t>(x) * 4)[3] != 0;

  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* c = b.At(pixels + colour_stride * static_cast<size_t>(row));
    const uint8_t* m = b.At(mask + mask_stride * static_cast<size_t>(row));
    uint32_t* dst = &out.argb[static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width)];
    for (int32_t x = 0; x < width; ++x) {
      uint32_t rgb = 0;
      uint32_t alpha = 0xFF;
      size_t ux = static_cast<size_t>(x);
      if (bits <= 8) {
        size_t index = 0;
        if (bits == 8) index = c[ux];
        else if (bits == 4) index = (c[ux / 2] >> (ux % 2 ? 0 : 4)) & 0x0F;
        else index = (c[ux / 8] >> (7 - ux % 8)) & 1;
        if (index >= colours) return false;
        const uint8_t* e = b.At(palette + index * 4);
        rgb = static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[0];
      } else {
        const uint8_t* p = c + ux * (bits / 8);
        rgb = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        if (has_alpha) alpha = p[3];
      }
      if (!has_alpha && ((m[ux / 8] >> (7 - ux % 8)) & 1)) {
        // A masked pixel is transparent; one that would invert the screen
        // (colour over a set mask bit) cannot be shown so and is drawn black.
        alpha = rgb == 0 ? 0 : 0xFF;
        rgb = 0;
      }
      dst[x] = alpha << 24 | rgb;
    }
  }
  return true;
}

// A static cursor (or icon) file: the image closest to 32x32 that decodes.
bool ParseStatic(const Bytes& b, CursorPicture& out) {
  if (!b.Has(0, 6) || b.U16(0) != 0) return false;
  uint16_t type = b.U16(2);
  uint16_t count = b.U16(4);
  if ((type != 1 && type != 2) || count == 0 || !b.Has(6, size_t{16} * count)) return false;
  int best = -1;
  for (int i = 0; i < count; ++i) {
    size_t e = 6 + size_t{16} * static_cast<size_t>(i);
    int w = b.At(e)[0] ? b.At(e)[0] : 256;
    int h = b.At(e + 1)[0] ? b.At(e + 1)[0] : 256;
    if (best < 0 || (w == 32 && h == 32)) best = i;
    if (w == 32 && h == 32) break;
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < count; ++i) {
      if ((pass == 0) != (i == best)) continue;
      size_t e = 6 + size_t{16} * static_cast<size_t>(i);
      uint32_t len = b.U32(e + 8);
      uint32_t off = b.U32(e + 12);
      if (!b.Has(off, len)) continue;
      CursorPicture pic;
      if (!DecodeImage(b.Sub(off, len), pic)) continue;
      int32_t hx = type == 2 ? b.U16(e + 4) : 0;
      int32_t hy = type == 2 ? b.U16(e + 6) : 0;
      pic.hot = plat::Point{hx < pic.width ? hx : pic.width - 1, hy < pic.height ? hy : pic.height - 1};
      out = std::move(pic);
      return true;
    }
  }
  return false;
}

// Walks the chunks of [begin, end) of a RIFF body; `f` gets each chunk's tag
// offset, payload offset and payload size and answers true to stop.
template <typename F>
bool WalkChunks(const Bytes& b, size_t begin, size_t end, F f) {
  size_t at = begin;
  while (at + 8 <= end) {
    uint32_t len = b.U32(at + 4);
    if (len > end - at - 8) return false;
    if (f(at, at + 8, static_cast<size_t>(len))) return true;
    at += 8 + static_cast<size_t>(len) + (len & 1);
  }
  return false;
}

bool ParseAnimated(const Bytes& b, CursorPicture& out) {
  if (!b.Tag(0, "RIFF") || !b.Has(0, 12) || !b.Tag(8, "ACON")) return false;
  size_t end = 8 + static_cast<size_t>(b.U32(4));
  if (end > b.size()) end = b.size();
  bool icon_frames = false;
  bool have_header = false;
  int64_t first = 0;
  WalkChunks(b, 12, end, [&](size_t tag, size_t body, size_t len) {
    if (b.Tag(tag, "anih") && len >= 36) {
      have_header = true;
      icon_frames = (b.U32(body + 32) & 1) != 0;
    } else if (b.Tag(tag, "seq ") && len >= 4) {
      first = b.U32(body);
    }
    return false;
  });
  if (!have_header || !icon_frames) return false;
  bool found = false;
  WalkChunks(b, 12, end, [&](size_t tag, size_t body, size_t len) {
    if (!b.Tag(tag, "LIST") || len < 4 || !b.Tag(body, "fram")) return false;
    int64_t index = 0;
    WalkChunks(b, body + 4, body + len, [&](size_t t, size_t fb, size_t flen) {
      if (!b.Tag(t, "icon")) return false;
      if (index++ != first) return false;
      found = ParseStatic(b.Sub(fb, flen), out);
      return true;
    });
    return true;
  });
  return found;
}

}  // namespace

bool ParseCursorFile(const uint8_t* data, size_t size, CursorPicture& out) {
  if (!data) return false;
  Bytes b(data, size);
  if (b.Tag(0, "RIFF")) return ParseAnimated(b, out);
  return ParseStatic(b, out);
}

}  // namespace engine
