// The engine's own image formats, decoded from bytes into a DecodedImage.
//
// Format 1 starts with a four-byte magic, each byte the complement of a
// character: "256G" (8-bit indices compressed with LZSS, with a 256-colour
// table) or "FULL" (24-bit pixels in an opcode stream). Format 2 has no
// magic: a 48-byte header, a 32-bit run-length stream with optional alpha and
// an image part table. The content decides the format, never the name.
//
// Every decoder checks every size, offset and back reference against the
// bytes it was given and the image it builds: a malformed image is refused
// (false), never read or written out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/image.h"
#include "graphics/pixel_kernels.h"

namespace engine {

enum ImageHeaderKind : uint8_t {
  kHeader256Colour = 0,  // "256G"
  kHeaderFullColour = 2, // "FULL"
  kHeaderOther = 255,    // "HIGH" (recognised, not accepted) and anything else
};
ImageHeaderKind ReadHeaderKind(std::span<const uint8_t> bytes);

// "256G": the whole entry. False when the header is short or its size is not
// acceptable, or when the compressed data ends before the image is full.
bool Decode256Colour(std::span<const uint8_t> bytes, DecodedImage& out);
// "FULL": the whole entry. A stream that ends early leaves the rest of the
// picture black and is still an image; a back reference before the first
// unit is refused.
bool DecodeFullColour(std::span<const uint8_t> bytes, DecodedImage& out);
// Format 2 from the start of `bytes`; `k` supplies the run-length moves.
bool DecodeFormat2(std::span<const uint8_t> bytes, DecodedImage& out, const PixelKernels& k);
inline bool DecodeFormat2(std::span<const uint8_t> bytes, DecodedImage& out) {
  return DecodeFormat2(bytes, out, Kernels());
}

// Any entry as the graphics archive reads it: format 1 by its magic, and
// when that gives no picture (another magic, or a failure) format 2.
bool DecodeAnyImage(std::span<const uint8_t> bytes, DecodedImage& out);

// The format-2 run-length stream alone: `w` x `n / w` pixels of 4 bytes into
// `out` (n pixels). False for a stream that writes past the image, reaches
// before its first pixel or ends inside an opcode's operands.
bool DecodeRunLength32(std::span<const uint8_t> stream, int32_t w, uint8_t* out, size_t n, const PixelKernels& k);

// Header layout of format 2, for the writers and the tests.
namespace format2 {
constexpr size_t kHeaderSize = 48;
constexpr size_t kWidthAt = 8, kHeightAt = 10, kFlagsAt = 15;
constexpr size_t kDataOffsetAt = 16, kDataSizeAt = 20, kTableOffsetAt = 24, kTableSizeAt = 28;
constexpr uint8_t kFlagAlpha = 0x01, kFlagParts = 0x20;
constexpr size_t kPartSize = 12;
}  // namespace format2

namespace format256 {
constexpr size_t kWidthAt = 8, kHeightAt = 12, kPaletteAt = 44, kDataAt = 1072;
constexpr int kRingSize = 4096, kRingStart = 4078;
}  // namespace format256

}  // namespace engine
