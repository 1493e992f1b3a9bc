#include "graphics/image_formats.h"

#include <algorithm>
#include <cstring>

#include "graphics/surface.h"

namespace engine {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A cursor over the input that never reads past its end.
struct Reader {
  std::span<const uint8_t> in;
  size_t at = 0;
  bool Has(size_t n) const { return in.size() - at >= n; }
  uint8_t Byte() { return in[at++]; }
  uint16_t Word() {
    uint16_t v = U16(&in[at]);
    at += 2;
    return v;
  }
};

bool Allocate(DecodedImage& out, DecodedImage::Format format, int32_t w, int32_t h) {
  if (!SurfaceSizeAcceptable(w, h)) return false;
  out.format = format;
  out.width = w;
  out.height = h;
  out.stride = format == DecodedImage::Format::kIndexed8 ? PaddedRowBytes8(w) : static_cast<ptrdiff_t>(w) * 4;
  out.pixels = AllocatePixels(static_cast<size_t>(out.stride) * h, true);
  return out.pixels != nullptr;
}

// The LZSS data of a "256G" image: a 4096-byte ring, zero at the start,
// written from 4078; a flag byte before every 8 items, read from its lowest
// bit up (1 = literal, 0 = reference of two bytes: ring position b1 plus the
// high four bits of b2 as bits 8-11, length the low four bits plus 3).
bool InflateLzss(Reader& r, uint8_t* out, size_t size) {
  uint8_t ring[format256::kRingSize] = {};
  unsigned w = format256::kRingStart;
  size_t o = 0;
  while (o < size) {
    if (!r.Has(1)) return false;
    unsigned flags = r.Byte();
    for (int bit = 0; bit < 8 && o < size; ++bit, flags >>= 1) {
      if (flags & 1) {
        if (!r.Has(1)) return false;
        uint8_t c = r.Byte();
        out[o++] = c;
        ring[w] = c;
        w = (w + 1) & 0xFFF;
        continue;
      }
      if (!r.Has(2)) return false;
      unsigned b1 = r.Byte(), b2 = r.Byte();
      unsigned pos = b1 | ((b2 & 0xF0) << 4), len = (b2 & 0x0F) + 3;
      // Bytes past the end of the picture are dropped.
      for (unsigned k = 0; k < len && o < size; ++k) {
        uint8_t c = ring[(pos + k) & 0xFFF];
        out[o++] = c;
        ring[w] = c;
        w = (w + 1) & 0xFFF;
      }
    }
  }
  return true;
}

// The decoded "FULL" rows into 32 bits with a fourth byte of 0; black
// pixels are the transparent ones.
bool FinishFull(const std::vector<uint8_t>& buf, size_t written, size_t stride, int32_t w, int32_t h,
                DecodedImage& out) {
  if (!Allocate(out, DecodedImage::Format::kBgrx32, w, h)) return false;
  // Rows the stream never reached stay black.
  const int32_t rows = static_cast<int32_t>(std::min<size_t>(h, (written + stride - 1) / stride));
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* s = &buf[y * stride];
    uint8_t* p = out.pixels.get() + y * out.stride;
    for (int32_t x = 0; x < w; ++x) std::memcpy(p + x * 4, s + x * 3, 3);
  }
  out.transparency = DecodedImage::Transparency::kBlackIsClear;
  return true;
}

}  // namespace

ImageHeaderKind ReadHeaderKind(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return kHeaderOther;
  char magic[4];
  for (int i = 0; i < 4; ++i) magic[i] = static_cast<char>(~bytes[i]);
  if (std::memcmp(magic, "256G", 4) == 0) return kHeader256Colour;
  if (std::memcmp(magic, "FULL", 4) == 0) return kHeaderFullColour;
  return kHeaderOther;  // "HIGH" included: recognised and not accepted
}

bool Decode256Colour(std::span<const uint8_t> bytes, DecodedImage& out) {
  if (ReadHeaderKind(bytes) != kHeader256Colour || bytes.size() < format256::kDataAt) return false;
  int32_t w = static_cast<int32_t>(U32(&bytes[format256::kWidthAt]));
  int64_t h = static_cast<int32_t>(U32(&bytes[format256::kHeightAt]));
  if (h < 0) h = -h;
  if (h > INT32_MAX || !Allocate(out, DecodedImage::Format::kIndexed8, w, static_cast<int32_t>(h))) return false;
  for (int i = 0; i < 256; ++i) {
    std::memcpy(&out.palette[i * 4], &bytes[format256::kPaletteAt + i * 4], 3);
    out.palette[i * 4 + 3] = 0;
  }
  out.transparency = DecodedImage::Transparency::kBlackIsClear;
  Reader r{bytes, format256::kDataAt};
  return InflateLzss(r, out.pixels.get(), static_cast<size_t>(out.stride) * out.height);
}

bool DecodeFullColour(std::span<const uint8_t> bytes, DecodedImage& out) {
  if (ReadHeaderKind(bytes) != kHeaderFullColour || bytes.size() < 8) return false;
  const int32_t w = U16(&bytes[4]), h = U16(&bytes[6]);
  if (!SurfaceSizeAcceptable(w, h)) return false;
  // Rows of 3-byte pixels padded to 4 bytes; the opcodes run over them as
  // one stream of units, padding included. The last unit may reach two
  // bytes past the rows.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  const size_t total = stride * h;
  std::vector<uint8_t> buf(total + 2, 0);
  Reader r{bytes, 8};
  size_t o = 0;
  // An opcode whose operands are not all there ends the data: the picture
  // is what was decoded so far.
  while (o < total && r.Has(1)) {
    const unsigned c = r.Byte();
    if (c >= 5) {
      for (size_t k = 0; k < c - 4u && o < total; ++k) {
        if (!r.Has(3)) return FinishFull(buf, o, stride, w, h, out);
        std::memcpy(&buf[o], &r.in[r.at], 3);
        r.at += 3;
        o += 3;
      }
      continue;
    }
    static constexpr size_t kOperandBytes[5] = {1, 2, 3, 1, 2};
    if (!r.Has(kOperandBytes[c])) break;
    size_t n = 1, d = 1;
    switch (c) {
      case 0: n = r.Byte(); break;
      case 1: n = r.Byte(); d = r.Byte(); break;
      case 2: n = r.Byte(); d = r.Word(); break;
      case 3: d = r.Byte(); break;
      case 4: d = r.Word(); break;
    }
    if (n == 0) continue;
    if (d == 0 || 3 * d > o) return false;  // not a unit already written
    for (size_t k = 0; k < n && o < total; ++k) {
      std::memmove(&buf[o], &buf[o - 3 * d], 3);
      o += 3;
    }
  }
  return FinishFull(buf, o, stride, w, h, out);
}


bool DecodeRunLength32(std::span<const uint8_t> stream, int32_t w, uint8_t* out, size_t n, const PixelKernels& k) {
  Reader r{stream, 0};
  size_t p = 0;
  const size_t width = static_cast<size_t>(w);
  while (r.Has(1)) {
    unsigned c = r.Byte();
    size_t count = 1, d = 0;
    switch (c) {
      case 0:
      case 1:
        if (!r.Has(c == 0 ? 1 : 2)) return false;
        count = c == 0 ? r.Byte() : r.Word();
        d = 1;
        break;
      case 2:
      case 3:
        if (!r.Has(c == 2 ? 1 : 2)) return false;
        d = c == 2 ? r.Byte() : r.Word();
        break;
      case 4:
      case 5:
      case 6:
      case 7: {
        const bool wide_d = c >= 6, wide_n = c == 5 || c == 7;
        if (!r.Has((wide_d ? 2 : 1) + (wide_n ? 2 : 1))) return false;
        d = wide_d ? r.Word() : r.Byte();
        count = wide_n ? r.Word() : r.Byte();
        break;
      }
      case 8: d = 1; break;
      case 9: d = width; break;
      case 10: d = width + 1; break;
      case 11: d = width - 1; break;
      default: {
        count = c - 11;
        if (!r.Has(count * 4) || count > n - p) return false;
        std::memcpy(out + p * 4, &r.in[r.at], count * 4);
        r.at += count * 4;
        p += count;
        continue;
      }
    }
    if (count > n - p) return false;         // past the image
    if (count == 0) continue;
    if (d == 0 || d > p) return false;       // before the first pixel
    // Short moves are done here, pixel by pixel in increasing order (so an
    // overlapping copy repeats its own output); the kernels take the long
    // ones, where their wide moves gain.
    uint8_t* at = out + p * 4;
    if (count < 8) {
      const ptrdiff_t back = static_cast<ptrdiff_t>(d) * 4;
      for (size_t i = 0; i < count; ++i) std::memcpy(at + i * 4, at + i * 4 - back, 4);
    } else if (d == 1) {
      k.repeat_pixel(at, static_cast<int32_t>(count));
    } else {
      k.copy_back(at, static_cast<int32_t>(d), static_cast<int32_t>(count));
    }
    p += count;
  }
  return true;
}

bool DecodeFormat2(std::span<const uint8_t> bytes, DecodedImage& out, const PixelKernels& k) {
  using namespace format2;
  if (bytes.size() < kHeaderSize) return false;
  const int32_t w = static_cast<int16_t>(U16(&bytes[kWidthAt]));
  const int32_t h = static_cast<int16_t>(U16(&bytes[kHeightAt]));
  const uint8_t flags = bytes[kFlagsAt];
  const uint64_t data_at = U32(&bytes[kDataOffsetAt]), data_size = U32(&bytes[kDataSizeAt]);
  const uint64_t table_at = U32(&bytes[kTableOffsetAt]), table_size = U32(&bytes[kTableSizeAt]);
  // The whole image is one block of the header, the data and the table, and
  // both lie inside it.
  const uint64_t block = kHeaderSize + data_size + table_size;
  if (block > bytes.size() || data_at + data_size > block) return false;
  const bool has_parts = (flags & kFlagParts) != 0, has_alpha = (flags & kFlagAlpha) != 0;
  if (has_parts && table_at + table_size > block) return false;
  if (!Allocate(out, DecodedImage::Format::kBgrx32, w, h)) return false;

  out.parts.clear();
  out.last_part_index = 0;
  if (has_parts) {
    const size_t count = std::min<uint64_t>(table_size / kPartSize, kMaxImageParts);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = &bytes[table_at + i * kPartSize];
      ImagePart part;
      int16_t* fields[6] = {&part.dest_x, &part.dest_y, &part.src_x, &part.src_y, &part.width, &part.height};
      for (int f = 0; f < 6; ++f) *fields[f] = static_cast<int16_t>(U16(e + 2 * f));
      out.parts.push_back(part);
    }
    out.last_part_index = static_cast<int32_t>(count) - 1;
  }

  const size_t n = static_cast<size_t>(w) * h;
  if (!DecodeRunLength32(bytes.subspan(data_at, data_size), w, out.pixels.get(), n, k)) return false;
  // The fourth byte of each pixel is its alpha; the surface keeps it apart
  // and the colour's fourth byte 0.
  uint8_t* px = out.pixels.get();
  if (has_alpha) {
    out.alpha.resize(n);
    uint8_t* a = out.alpha.data();
    for (size_t i = 0; i < n; ++i) a[i] = px[i * 4 + 3];
  }
  for (size_t i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, px + i * 4, 4);
    v &= 0x00FFFFFFu;
    std::memcpy(px + i * 4, &v, 4);
  }
  out.transparency = has_alpha ? DecodedImage::Transparency::kAlphaPlane : DecodedImage::Transparency::kOpaque;
  return true;
}

bool DecodeAnyImage(std::span<const uint8_t> bytes, DecodedImage& out) {
  switch (ReadHeaderKind(bytes)) {
    case kHeader256Colour:
      if (Decode256Colour(bytes, out)) return true;
      break;
    case kHeaderFullColour:
      if (DecodeFullColour(bytes, out)) return true;
      break;
    default: break;
  }
  return DecodeFormat2(bytes, out);
}

}  // namespace engine
