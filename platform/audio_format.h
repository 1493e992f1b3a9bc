// The format record of a wave: the fields a RIFF "fmt " chunk holds, in the
// order files store them (little-endian, 18 bytes with the extra size).
#pragma once
#include <cstdint>
#include <vector>

namespace plat {

constexpr uint16_t kWaveTagPcm = 1;
constexpr uint16_t kWaveTagMsAdpcm = 2;
constexpr uint16_t kWaveTagImaAdpcm = 17;

struct WaveFormat {
  uint16_t tag = kWaveTagPcm;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t bytes_per_second = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  uint16_t extra_size = 0;     // bytes that follow the 18-byte record
  std::vector<uint8_t> extra;  // those bytes (codec data)

  static WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat f;
    f.tag = kWaveTagPcm;
    f.channels = channels;
    f.rate = rate;
    f.bits = bits;
    f.block_align = static_cast<uint16_t>(channels * bits / 8);
    f.bytes_per_second = f.block_align * rate;
    return f;
  }
  bool IsPcm() const { return tag == kWaveTagPcm; }
  // Size of the record as a "fmt " chunk: 16 for PCM, else 18 + extra.
  uint32_t RecordSize() const { return IsPcm() ? 16u : 18u + extra_size; }

  // Reads the record from `size` bytes (at least 14; missing fields are 0).
  static WaveFormat Parse(const uint8_t* p, uint32_t size);
  // The record's bytes (RecordSize() of them).
  std::vector<uint8_t> Bytes() const;
};

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline WaveFormat WaveFormat::Parse(const uint8_t* p, uint32_t size) {
  WaveFormat f;
  uint8_t rec[18] = {};
  for (uint32_t i = 0; i < size && i < 18; ++i) rec[i] = p[i];
  f.tag = ReadLe16(rec);
  f.channels = ReadLe16(rec + 2);
  f.rate = ReadLe32(rec + 4);
  f.bytes_per_second = ReadLe32(rec + 8);
  f.block_align = ReadLe16(rec + 12);
  f.bits = ReadLe16(rec + 14);
  if (!f.IsPcm()) {
    f.extra_size = ReadLe16(rec + 16);
    if (size > 18) f.extra.assign(p + 18, p + (size - 18 < f.extra_size ? size : 18u + f.extra_size));
  }
  return f;
}

inline std::vector<uint8_t> WaveFormat::Bytes() const {
  std::vector<uint8_t> out;
  PutLe16(out, tag);
  PutLe16(out, channels);
  PutLe32(out, rate);
  PutLe32(out, bytes_per_second);
  PutLe16(out, block_align);
  PutLe16(out, bits);
  if (!IsPcm()) {
    PutLe16(out, extra_size);
    for (uint16_t i = 0; i < extra_size; ++i) out.push_back(i < extra.size() ? extra[i] : 0);
  }
  return out;
}

}  // namespace plat
