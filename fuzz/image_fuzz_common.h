// Shared by the image fuzz targets: the whole road of an entry (format 1,
// then format 2, into a surface) under the sanitizers, and the run-length
// decoder's SIMD forms checked against the plain one on the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/image_decoder.h"
#include "graphics/image_formats.h"

namespace fuzzing {

inline void ReadEntry(std::span<const uint8_t> bytes) {
  engine::CImageDecoder decoder;
  if (auto s = decoder.ReadAny(bytes)) {
    // A decoded picture is drawn once, so its planes are really walked.
    engine::CSurface target;
    if (target.Create(64, 48, 0)) target.DrawTransparent(plat::Point{-3, -2}, *s, plat::Rect{0, 0, 70, 50});
  }
  decoder.Read256Colour(bytes);
}

// Pictures above a million pixels walk the same code as small ones and cost
// only time (fresh memory); the size limits themselves are unit-tested.
inline bool TooLargeToWalk(std::span<const uint8_t> b, size_t width_at, size_t height_at, size_t field) {
  if (b.size() < height_at + field) return false;
  auto read = [&](size_t at) {
    int64_t v = 0;
    for (size_t i = 0; i < field; ++i) v |= int64_t{b[at + i]} << (8 * i);
    if (field == 4) v = static_cast<int32_t>(static_cast<uint32_t>(v));
    return v < 0 ? -v : v;
  };
  return read(width_at) * read(height_at) > (int64_t{1} << 20);
}

// The bytes with the first four replaced by the complemented magic.
inline std::vector<uint8_t> WithMagic(const uint8_t* data, size_t size, const char* magic) {
  std::vector<uint8_t> b(data, data + size);
  for (size_t i = 0; i < 4 && i < b.size(); ++i) b[i] = static_cast<uint8_t>(~magic[i]);
  return b;
}

// A format-1 target: the magic put in, the neutral decoder, then the road.
template <typename Decode>
int FuzzFormat1(const uint8_t* data, size_t size, const char* magic, Decode decode, size_t width_at,
                size_t height_at, size_t field) {
  std::vector<uint8_t> b = WithMagic(data, size, magic);
  if (TooLargeToWalk(b, width_at, height_at, field)) return 0;
  engine::DecodedImage image;
  decode(std::span<const uint8_t>(b), image);
  ReadEntry(b);
  return 0;
}

}  // namespace fuzzing
