/*
 * Builds surfaces from entry bytes in two stages: a decode function fills a DecodedImage, then
 * SurfaceFromImage or IndexedSurfaceFromImage copies it into a new surface along with its
 * transparency. ReadAny tries format 1 and falls back to format 2. A failed decode or allocation
 * gives null, and the unique_ptr frees the half-built surface.
 */
#include "graphics/image_decoder.h"

#include <algorithm>
#include <cstring>

#include "graphics/image_formats.h"

namespace engine {

namespace {

void CopyRows(const DecodedImage& image, CSurface& s) {
  PixelPlane d = s.ColorPlane();
  // Only the visible bytes are copied, because the two strides may differ: an 8-bit image 5 wide
  // has 8-byte source rows, of which 5 are copied.
  const size_t row = image.format == DecodedImage::Format::kIndexed8 ? static_cast<size_t>(image.width)
                                                                     : static_cast<size_t>(image.width) * 4;
  for (int32_t y = 0; y < image.height; ++y)
    std::memcpy(d.Row(y), image.pixels.get() + y * image.stride, row);
}

}  // namespace

std::unique_ptr<CSurface> IndexedSurfaceFromImage(const DecodedImage& image) {
  if (image.format != DecodedImage::Format::kIndexed8 || !image.pixels) return nullptr;
  auto s = std::make_unique<CSurface>();
  if (!s->Create8(image.width, image.height, image.palette.data())) return nullptr;
  CopyRows(image, *s);
  // Pixels whose colour-table entry is black are transparent.
  bool clear[256];
  for (int i = 0; i < 256; ++i)
    clear[i] = (image.palette[i * 4] | image.palette[i * 4 + 1] | image.palette[i * 4 + 2]) == 0;
  // The indices are read back from the surface, so the mask must be built after CopyRows.
  PixelPlane mask = s->MaskPlane(), px = s->ColorPlane();
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) SetBit1(mask, x, y, clear[px.Row(y)[x]]);
  return s;
}

std::unique_ptr<CSurface> SurfaceFromImage(const DecodedImage& image) {
  if (!image.pixels) return nullptr;
  auto s = std::make_unique<CSurface>();
  if (image.format == DecodedImage::Format::kIndexed8) {
    // Through the 8-bit surface: colours by the table, the mask copied.
    std::unique_ptr<CSurface> indexed = IndexedSurfaceFromImage(image);
    if (!indexed || !s->Create(image.width, image.height, 0)) return nullptr;
    s->Blit(plat::Point{0, 0}, *indexed, plat::Rect{0, 0, image.width, image.height});
  } else {
    const bool alpha = image.transparency == DecodedImage::Transparency::kAlphaPlane;
    if (!s->Create(image.width, image.height, alpha ? 1 : 0)) return nullptr;
    CopyRows(image, *s);
    if (alpha) {
      // The memcpy below copies alpha.size() bytes, so the size must be exactly width x height or
      // it would overrun the plane.
      if (image.alpha.size() != static_cast<size_t>(image.width) * image.height ||
          !s->AllocAlphaPlane(image.width, image.height, false))
        return nullptr;
      std::memcpy(s->m_alphaPlane, image.alpha.data(), image.alpha.size());
    } else if (image.transparency == DecodedImage::Transparency::kBlackIsClear) {
      MonoBitmap bm;
      if (!s->CreateMaskBitmap(0, 0, image.width, image.height, bm)) return nullptr;
      BitBlt1(s->MaskPlane(), 0, 0, bm.Plane(), 0, 0, image.width, image.height, BitOp::kCopy);
    }
  }
  // Capped so that an oversized table cannot write more than kMaxImageParts entries into m_parts.
  // The indexed surface returned by IndexedSurfaceFromImage does not get this table.
  const size_t parts = std::min<size_t>(image.parts.size(), kMaxImageParts);
  std::copy_n(image.parts.begin(), parts, s->m_parts.begin());
  s->m_lastPartIndex = image.last_part_index;
  return s;
}

uint8_t CImageDecoder::ReadHeaderKind(std::span<const uint8_t> entry) const { return engine::ReadHeaderKind(entry); }

std::unique_ptr<CSurface> CImageDecoder::Read256Colour(std::span<const uint8_t> entry) {
  DecodedImage image;
  return Decode256Colour(entry, image) ? IndexedSurfaceFromImage(image) : nullptr;
}

std::unique_ptr<CSurface> CImageDecoder::ReadFullColour(std::span<const uint8_t> entry) {
  DecodedImage image;
  return DecodeFullColour(entry, image) ? SurfaceFromImage(image) : nullptr;
}

std::unique_ptr<CSurface> CImageDecoder::ReadFormat1(std::span<const uint8_t> entry) {
  DecodedImage image;
  switch (ReadHeaderKind(entry)) {
    // Unlike Read256Colour, this converts the indexed picture to a 32-bit surface and keeps its
    // part table.
    case kHeader256Colour: return Decode256Colour(entry, image) ? SurfaceFromImage(image) : nullptr;
    case kHeaderFullColour: return ReadFullColour(entry);
    default: return nullptr;
  }
}

std::unique_ptr<CSurface> CImageDecoder::ReadFormat2(std::span<const uint8_t> entry) {
  // The two values are little-endian, so bytes 34 12 (hex) give 0x1234. They are stored even if
  // the decode then fails, and a too short entry leaves those of the previous one.
  if (entry.size() >= format2::kHeaderSize) {
    m_headerValue32 = static_cast<uint16_t>(entry[32] | (entry[33] << 8));
    m_headerValue34 = static_cast<uint16_t>(entry[34] | (entry[35] << 8));
  }
  DecodedImage image;
  return DecodeFormat2(entry, image) ? SurfaceFromImage(image) : nullptr;
}

std::unique_ptr<CSurface> CImageDecoder::ReadAny(std::span<const uint8_t> entry) {
  // A format 1 header whose data does not decode also gives null here, so such an entry is still
  // offered to format 2.
  std::unique_ptr<CSurface> s = ReadFormat1(entry);
  return s ? std::move(s) : ReadFormat2(entry);
}

}  // namespace engine
