// The image decoder of the graphics archive: the engine's formats into
// surfaces. The decoding itself is image_formats.h's (bytes into a neutral
// DecodedImage); this builds the engine's CSurface from it.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "graphics/image.h"
#include "graphics/surface.h"

namespace engine {

// A 32-bit surface: mask mode with the black pixels (or black palette
// entries) transparent, mask mode wholly opaque, or alpha mode with the
// alpha plane, as the image says; the part table copied. Null on failure.
std::unique_ptr<CSurface> SurfaceFromImage(const DecodedImage& image);
// An 8-bit surface with the colour table and a mask in which pixels whose
// table entry is black are transparent; null for other images.
std::unique_ptr<CSurface> IndexedSurfaceFromImage(const DecodedImage& image);

class CImageDecoder {
 public:
  CImageDecoder() = default;
  virtual ~CImageDecoder() = default;

  // 0 "256G", 2 "FULL", 255 anything else ("HIGH" included).
  uint8_t ReadHeaderKind(std::span<const uint8_t> entry) const;
  // "256G" (converted to 32 bits) or "FULL"; null for other kinds or a failure.
  std::unique_ptr<CSurface> ReadFormat1(std::span<const uint8_t> entry);
  // "256G" kept as the 8-bit surface.
  std::unique_ptr<CSurface> Read256Colour(std::span<const uint8_t> entry);
  std::unique_ptr<CSurface> ReadFullColour(std::span<const uint8_t> entry);
  std::unique_ptr<CSurface> ReadFormat2(std::span<const uint8_t> entry);
  // What the graphics archive does with an entry: format 1, and when that
  // gives no surface (another magic, or a failure) the same bytes as format 2.
  std::unique_ptr<CSurface> ReadAny(std::span<const uint8_t> entry);

  // The two 16-bit header values at offsets 32 and 34 of the last format-2
  // image; kept, read by nothing.
  uint16_t m_headerValue32 = 0;
  uint16_t m_headerValue34 = 0;
};

}  // namespace engine
