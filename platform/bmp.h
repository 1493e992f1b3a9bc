// Uncompressed 24-bit BMP files (bottom-up rows padded to 4 bytes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace plat {

// Bytes of one pixel row: 3 a pixel, padded to a multiple of 4.
size_t Bmp24RowBytes(int32_t width);
// The 14-byte file header and the 40-byte information header of a bottom-up
// 24-bit picture (no compression, resolutions and colour counts 0).
std::vector<uint8_t> Bmp24Headers(int32_t width, int32_t height);
// `pixels` are 0x00RRGGBB, top row first, `pitch` in pixels.
std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
bool WriteBmp24(const std::filesystem::path& path, const uint32_t* pixels, int32_t width, int32_t height,
                int32_t pitch);
// Reads a 24- or 32-bit uncompressed BMP into 0x00RRGGBB pixels, top row first.
bool ReadBmp(const std::vector<uint8_t>& file, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels);

}  // namespace plat
