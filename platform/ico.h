// Icon files (.ICO): the image of the asked size, decoded to 32-bit ARGB.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct IconImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb;  // top row first
};

// Takes the entry of exactly `size` x `size` with the most colours (else the
// nearest larger, else the largest). Uncompressed entries of 1, 4, 8, 24 and
// 32 bits with their transparency mask; entries stored as PNG are not read.
// False for anything malformed.
bool DecodeIcon(const uint8_t* data, size_t size, int32_t want, IconImage& out);

// One entry's image: a BMP without its file header whose height covers the
// colour rows and then the 1-bit mask rows (bottom row first). Cursor files
// hold the same entries.
bool DecodeIconDib(const uint8_t* dib, size_t size, IconImage& out);

// The program's own icon, used when the setup file names none or a bad one.
IconImage DefaultIcon();

}  // namespace plat
