// The second branch's image decoder: an archive entry's bytes into a new
// CAlphaSurface. Four stored forms are tried in a fixed order on the same
// bytes, each from the entry's first byte, and the first that gives a
// surface wins: the scrambled PNG container (image_container.h), the
// engine's format 1 ("256G" and "FULL"), format 2 and BMP. The name's
// extension never decides the form.
//
// The engine's formats are decoded by graphics/image_formats.h into a
// neutral DecodedImage; PNG by libpng's read interface from memory.
// Everything read from an entry is checked against the entry first: a
// malformed picture gives null, never a read outside the entry, and leaves
// nothing allocated.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "branch2/media/alpha_surface.h"
#include "graphics/image.h"

namespace branch2 {

class CImageDecoder {
 public:
  CImageDecoder() = default;
  virtual ~CImageDecoder() = default;

  // The four forms in turn: ReadContainer, ReadFormat1, ReadFormat2, ReadBmp.
  std::unique_ptr<CAlphaSurface> ReadImage(std::span<const uint8_t> entry);

  // The container: a PNG with an alpha plane (and the records when the table
  // flag is set: at most 512, the count the number taken). Null when the
  // signature differs, when the payload or the table does not lie inside
  // the entry, or when the PNG does not decode.
  std::unique_ptr<CAlphaSurface> ReadContainer(std::span<const uint8_t> entry);
  // A PNG file in memory: each pixel blue, green, red, alpha (255 for
  // pictures without alpha), the alpha plane the fourth bytes. Grey and
  // 16-bit pictures are converted; palette pictures are refused. The
  // stored bytes are taken as they are: no gamma or transparency chunk
  // changes them. Null for anything libpng reports as an error.
  std::unique_ptr<CAlphaSurface> DecodePng(std::span<const uint8_t> payload);
  // "256G" through its colours (fourth byte 0) or "FULL"; null for other kinds.
  std::unique_ptr<CAlphaSurface> ReadFormat1(std::span<const uint8_t> entry);
  // "FULL": 32-bit pixels with the fourth byte 0, no alpha plane.
  std::unique_ptr<CAlphaSurface> DecodeFull(std::span<const uint8_t> entry);
  // "256G" as its 8-bit surface with the picture's colours; null otherwise.
  std::unique_ptr<CAlphaSurface> Read256Colour(std::span<const uint8_t> entry);
  // Format 2 over its 48 + data size + table size bytes, which must lie in
  // the entry: the alpha plane when header byte 15 has bit 0, the records
  // of its part table with the count the number of parts minus one.
  std::unique_ptr<CAlphaSurface> ReadFormat2(std::span<const uint8_t> entry);
  // "BM", 24 or 32 bits a pixel, rows right after the 54 header bytes
  // (bottom-up for a positive height, top-down for a negative one), 24-bit
  // rows padded by (width mod 4) bytes and widened with a fourth byte 0,
  // 32-bit rows as they are; no alpha plane. Null for another depth or a
  // size the entry does not hold.
  std::unique_ptr<CAlphaSurface> ReadBmp(std::span<const uint8_t> entry);

  // The two 16-bit values at offsets 32 and 34 of the last format-2 header;
  // kept, read by nothing.
  uint16_t m_headerValue32 = 0;
  uint16_t m_headerValue34 = 0;
};

// A 32-bit surface of a decoded picture of the engine's formats: its pixels,
// its alpha plane when it has one and its part table as the records (the
// count the picture's last part index). Null when it cannot be made.
std::unique_ptr<CAlphaSurface> AlphaSurfaceFromImage(const engine::DecodedImage& image);

}  // namespace branch2
