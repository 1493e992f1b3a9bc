// Ogg files made to lie about their length: the last page's granule
// position (the stream's sample count) rewritten, with the page's checksum
// made again so the page still reads.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace branch2::testing {

// The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, MSB first, start 0).
inline uint32_t OggPageCrc(const uint8_t* p, size_t n) {
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<uint32_t>(p[i]) << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// The offset of the last page ("OggS"), or the size when there is none.
inline size_t LastOggPage(const std::vector<uint8_t>& f) {
  for (size_t i = f.size() < 27 ? 0 : f.size() - 26; i-- > 0;) {
    if (std::memcmp(f.data() + i, "OggS", 4) == 0) return i;
  }
  return f.size();
}

inline int64_t LastGranule(const std::vector<uint8_t>& f) {
  size_t at = LastOggPage(f);
  int64_t g = 0;
  for (int k = 7; k >= 0; --k) g = g << 8 | f[at + 6 + static_cast<size_t>(k)];
  return g;
}

// A copy of `f` whose last page says the stream holds `granule` samples.
inline std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> f, int64_t granule) {
  size_t at = LastOggPage(f);
  if (at == f.size()) return f;
  for (int k = 0; k < 8; ++k) f[at + 6 + static_cast<size_t>(k)] = static_cast<uint8_t>(granule >> (8 * k));
  size_t segments = f[at + 26];
  size_t length = 27 + segments;
  for (size_t s = 0; s < segments; ++s) length += f[at + 27 + s];
  std::memset(&f[at + 22], 0, 4);
  uint32_t crc = OggPageCrc(&f[at], length);
  for (int k = 0; k < 4; ++k) f[at + 22 + static_cast<size_t>(k)] = static_cast<uint8_t>(crc >> (8 * k));
  return f;
}

}  // namespace branch2::testing
