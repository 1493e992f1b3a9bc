#include "branch2/media/image_decoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "branch2/media/image_container.h"
#include "graphics/image_formats.h"

namespace branch2 {

namespace {

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

std::unique_ptr<CAlphaSurface> NewSurface() {
  return std::unique_ptr<CAlphaSurface>(new (std::nothrow) CAlphaSurface);
}

// The records of a part table, as the picture gives them.
void CopyRecords(const engine::DecodedImage& image, CAlphaSurface& s) {
  const size_t n = std::min<size_t>(image.parts.size(), CAlphaSurface::kMaxRecords);
  std::copy_n(image.parts.begin(), n, s.m_records.begin());
  s.m_recordCount = image.last_part_index;
}

// The 8-bit surface of an indexed picture, indices and colours as they are.
std::unique_ptr<CAlphaSurface> IndexedSurface(const engine::DecodedImage& image) {
  if (image.format != engine::DecodedImage::Format::kIndexed8 || !image.pixels) return nullptr;
  std::unique_ptr<CAlphaSurface> s = NewSurface();
  if (!s || !s->Create8(image.width, image.height, image.palette.data())) return nullptr;
  const engine::PixelPlane d = s->ColorPlane();
  for (int32_t y = 0; y < image.height; ++y)
    std::memcpy(d.Row(y), image.pixels.get() + y * image.stride, static_cast<size_t>(image.width));
  return s;
}

// ---- PNG through libpng ----

// The payload libpng reads from: every request is served from memory, and a
// request past the end is an error of the picture.
struct PngSource {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
};

void ReadFromPayload(png_structp png, png_bytep out, png_size_t n) {
  PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->at) png_error(png, "the picture ends early");
  std::memcpy(out, src->data + src->at, n);
  src->at += n;
}

// Errors jump back to the decode, which then gives null; warnings are not
// the player's concern.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// libpng's structures of one decode, released however it ends.
struct PngReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReadStructs() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

// The decode proper. An error anywhere in libpng jumps back to the setjmp
// below and the function returns false. Nothing in this frame has a
// destructor, so the jump skips none: the objects that own memory (the
// surface, the row table) belong to the caller, which frees them.
bool ReadPng(png_structp png, png_infop info, PngSource& src, std::unique_ptr<CAlphaSurface>& surface,
             std::vector<png_bytep>& rows, bool& has_alpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &src, ReadFromPayload);
  // Pictures larger than any surface are refused by libpng as it reads
  // the header, before it allocates anything for them.
  png_set_user_limits(png, engine::kMaxSurfaceSide, engine::kMaxSurfaceSide);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
  if (type == PNG_COLOR_TYPE_PALETTE) return false;
  has_alpha = (type & PNG_COLOR_MASK_ALPHA) != 0;
  // Every kind becomes 8-bit blue, green, red, alpha; only conversions of
  // layout are asked for, so the stored samples stay as they are.
  if (depth == 16) png_set_strip_16(png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  if (!has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
      png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
    return false;
  if (!engine::SurfaceSizeAcceptable(width, height)) return false;
  surface = NewSurface();
  if (!surface || !surface->Create(static_cast<int32_t>(width), static_cast<int32_t>(height), 0)) return false;
  rows.resize(height);
  const engine::PixelPlane plane = surface->ColorPlane();
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = plane.Row(static_cast<int32_t>(y));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::unique_ptr<CAlphaSurface> AlphaSurfaceFromImage(const engine::DecodedImage& image) {
  if (!image.pixels) return nullptr;
  std::unique_ptr<CAlphaSurface> s = NewSurface();
  if (!s || !s->Create(image.width, image.height, 0)) return nullptr;
  if (image.format == engine::DecodedImage::Format::kIndexed8) {
    // Through the 8-bit surface: the copy applies the colours.
    std::unique_ptr<CAlphaSurface> indexed = IndexedSurface(image);
    if (!indexed) return nullptr;
    s->Blit(plat::Point{0, 0}, *indexed, plat::Rect{0, 0, image.width, image.height});
  } else {
    const engine::PixelPlane d = s->ColorPlane();
    for (int32_t y = 0; y < image.height; ++y)
      std::memcpy(d.Row(y), image.pixels.get() + y * image.stride, static_cast<size_t>(image.width) * 4);
    if (image.transparency == engine::DecodedImage::Transparency::kAlphaPlane) {
      if (image.alpha.size() != static_cast<size_t>(image.width) * image.height ||
          !s->AllocAlphaPlane(image.width, image.height, false))
        return nullptr;
      std::memcpy(s->m_alphaPlane, image.alpha.data(), image.alpha.size());
    }
  }
  CopyRecords(image, *s);
  return s;
}

std::unique_ptr<CAlphaSurface> CImageDecoder::ReadImage(std::span<const uint8_t> entry) {
  if (std::unique_ptr<CAlphaSurface> s = ReadContainer(entry)) return s;
  if (std::unique_ptr<CAlphaSurface> s = ReadFormat1(entry)) return s;
  if (std::unique_ptr<CAlphaSurface> s = ReadFormat2(entry)) return s;
  return ReadBmp(entry);
}

std::unique_ptr<CAlphaSurface> CImageDecoder::ReadContainer(std::span<const uint8_t> entry) {
  namespace c = image_container;
  if (entry.size() < c::kHeaderSize || !std::equal(c::kSignature.begin(), c::kSignature.end(), entry.begin()))
    return nullptr;
  const uint8_t* h = entry.data();
  const uint32_t flags = U32(h + c::kFlagsAt);
  const uint64_t payload_at = U32(h + c::kPayloadOffsetAt), payload_size = U32(h + c::kPayloadSizeAt);
  const uint64_t table_at = U32(h + c::kTableOffsetAt), table_size = U32(h + c::kTableSizeAt);
  // The payload and the table lie inside the entry, or this is no
  // container the loader can read.
  const bool has_table = (flags & c::kFlagRecords) != 0;
  if (payload_at + payload_size > entry.size() || (has_table && table_at + table_size > entry.size()))
    return nullptr;
  std::vector<uint8_t> payload;
  try {
    payload.assign(entry.begin() + static_cast<ptrdiff_t>(payload_at),
                   entry.begin() + static_cast<ptrdiff_t>(payload_at + payload_size));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The key repeats every 8 bytes; it is the stored key with the signature
  // taken off.
  uint8_t key[8];
  for (size_t i = 0; i < 8; ++i) key[i] = h[c::kKeyAt + i] ^ c::kSignature[i];
  uint64_t key64;
  std::memcpy(&key64, key, 8);
  const size_t whole = payload.size() & ~size_t{7};
  for (size_t j = 0; j < whole; j += 8) {
    uint64_t v;
    std::memcpy(&v, &payload[j], 8);
    v ^= key64;
    std::memcpy(&payload[j], &v, 8);
  }
  for (size_t j = whole; j < payload.size(); ++j) payload[j] ^= key[j % 8];

  std::unique_ptr<CAlphaSurface> s = DecodePng(payload);
  if (!s || !has_table) return s;
  const size_t n = std::min<uint64_t>(table_size / c::kRecordSize, c::kMaxRecords);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* r = h + table_at + i * c::kRecordSize;
    engine::ImagePart& part = s->m_records[i];
    int16_t* fields[6] = {&part.dest_x, &part.dest_y, &part.src_x, &part.src_y, &part.width, &part.height};
    for (int f = 0; f < 6; ++f) *fields[f] = static_cast<int16_t>(U16(r + 2 * f));
  }
  s->m_recordCount = static_cast<int32_t>(n);
  return s;
}

std::unique_ptr<CAlphaSurface> CImageDecoder::DecodePng(std::span<const uint8_t> payload) {
  if (payload.size() < 8 || png_sig_cmp(payload.data(), 0, 8) != 0) return nullptr;
  PngReadStructs structs;
  structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!structs.png) return nullptr;
  structs.info = png_create_info_struct(structs.png);
  if (!structs.info) return nullptr;
  PngSource src{payload.data(), payload.size(), 0};
  std::unique_ptr<CAlphaSurface> surface;
  std::vector<png_bytep> rows;
  bool has_alpha = false;
  if (!ReadPng(structs.png, structs.info, src, surface, rows, has_alpha)) return nullptr;
  const int32_t w = surface->m_width, h = surface->m_height;
  if (!surface->AllocAlphaPlane(w, h, false)) return nullptr;
  const size_t n = static_cast<size_t>(w) * h;
  if (has_alpha) {
    const uint8_t* px = surface->m_bits;
    for (size_t i = 0; i < n; ++i) surface->m_alphaPlane[i] = px[i * 4 + 3];
  } else {
    std::memset(surface->m_alphaPlane, 0xFF, n);
  }
  return surface;
}

std::unique_ptr<CAlphaSurface> CImageDecoder::ReadFormat1(std::span<const uint8_t> entry) {
  switch (engine::ReadHeaderKind(entry)) {
    case engine::kHeader256Colour: {
      engine::DecodedImage image;
      return engine::Decode256Colour(entry, image) ? AlphaSurfaceFromImage(image) : nullptr;
    }
    case engine::kHeaderFullColour:
      return DecodeFull(entry);
    default:
      return nullptr;
  }
}

std::unique_ptr<CAlphaSurface> CImageDecoder::DecodeFull(std::span<const uint8_t> entry) {
  engine::DecodedImage image;
  return engine::DecodeFullColour(entry, image) ? AlphaSurfaceFromImage(image) : nullptr;
}

std::unique_ptr<CAlphaSurface> CImageDecoder::Read256Colour(std::span<const uint8_t> entry) {
  engine::DecodedImage image;
  if (engine::ReadHeaderKind(entry) != engine::kHeader256Colour || !engine::Decode256Colour(entry, image))
    return nullptr;
  return IndexedSurface(image);
}

std::unique_ptr<CAlphaSurface> CImageDecoder::ReadFormat2(std::span<const uint8_t> entry) {
  namespace f = engine::format2;
  if (entry.size() < f::kHeaderSize) return nullptr;
  m_headerValue32 = U16(&entry[32]);
  m_headerValue34 = U16(&entry[34]);
  // The image is the header, its data and its table in one block, which
  // must lie inside the entry; the decoder is given exactly that block.
  const uint64_t block = f::kHeaderSize + uint64_t{U32(&entry[f::kDataSizeAt])} + U32(&entry[f::kTableSizeAt]);
  if (block > entry.size()) return nullptr;
  engine::DecodedImage image;
  if (!engine::DecodeFormat2(entry.first(static_cast<size_t>(block)), image)) return nullptr;
  return AlphaSurfaceFromImage(image);
}

std::unique_ptr<CAlphaSurface> CImageDecoder::ReadBmp(std::span<const uint8_t> entry) {
  constexpr size_t kHeaders = 54;
  if (entry.size() < kHeaders || entry[0] != 'B' || entry[1] != 'M') return nullptr;
  const int32_t width = static_cast<int32_t>(U32(&entry[18]));
  const int32_t height_field = static_cast<int32_t>(U32(&entry[22]));
  const uint16_t bits = U16(&entry[28]);
  if ((bits != 24 && bits != 32) || width <= 0 || height_field == INT32_MIN) return nullptr;
  const int32_t height = height_field < 0 ? -height_field : height_field;
  // The rows (24-bit ones with their padding) must all be in the entry.
  const uint64_t row_bytes =
      bits == 32 ? uint64_t{4} * static_cast<uint32_t>(width) : uint64_t{3} * static_cast<uint32_t>(width) + width % 4;
  if (row_bytes * static_cast<uint32_t>(height) > entry.size() - kHeaders) return nullptr;
  std::unique_ptr<CAlphaSurface> s = NewSurface();
  if (!s || !s->Create(width, height, 0)) return nullptr;
  const engine::PixelPlane d = s->ColorPlane();
  const bool bottom_up = height_field > 0;
  for (int32_t i = 0; i < height; ++i) {
    const uint8_t* row = entry.data() + kHeaders + static_cast<size_t>(i) * row_bytes;
    uint8_t* out = d.Row(bottom_up ? height - 1 - i : i);
    if (bits == 32) {
      std::memcpy(out, row, static_cast<size_t>(width) * 4);
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      std::memcpy(out + x * 4, row + x * 3, 3);
      out[x * 4 + 3] = 0;
    }
  }
  return s;
}

}  // namespace branch2
