// A decoded picture, independent of any surface type: what the image
// decoders produce and each program's surface type is built from.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/pixel_kernels.h"

namespace engine {

// One entry of an image part table: where a part of the picture goes.
struct ImagePart {
  int16_t dest_x = 0;
  int16_t dest_y = 0;
  int16_t src_x = 0;
  int16_t src_y = 0;
  int16_t width = 0;
  int16_t height = 0;
};
constexpr int32_t kMaxImageParts = 512;

struct DecodedImage {
  enum class Format : uint8_t {
    kIndexed8,  // 8-bit indices, rows padded to 4 bytes, with `palette`
    kBgrx32,    // blue, green, red, fourth byte 0; rows of width x 4 bytes
  };
  enum class Transparency : uint8_t {
    kOpaque,        // every pixel shows, black ones included
    kBlackIsClear,  // pixels whose colour (or palette entry) is black are transparent
    kAlphaPlane,    // `alpha` holds one byte per pixel
  };

  Format format = Format::kBgrx32;
  Transparency transparency = Transparency::kOpaque;
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t stride = 0;
  AlignedBuffer pixels;                 // stride x height bytes
  std::array<uint8_t, 1024> palette{};  // kIndexed8: 256 x (blue, green, red, 0)
  std::vector<uint8_t> alpha;           // kAlphaPlane: width x height, row by row
  // The part table: the entries kept (at most 512) and the last index the
  // engine records (0 without a table, -1 for an empty one).
  std::vector<ImagePart> parts;
  int32_t last_part_index = 0;

  PixelPlane Plane() const { return PixelPlane{pixels.get(), width, height, stride}; }
};

}  // namespace engine
