// The compressed-wave codecs the program finds installed: a small registry
// of driver records the sound code enumerates and checks by name and
// product, and conversion streams from a compressed format to PCM. The one
// codec built in is our IMA ADPCM decoder; every other format has none, as
// on a machine without those codecs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_format.h"

namespace plat {

// Support flags of a driver record.
constexpr uint32_t kCodecSupportCodec = 0x1;
constexpr uint32_t kCodecSupportConverter = 0x2;
constexpr uint32_t kCodecSupportDisabled = 0x80000000u;

struct CodecDriverDetails {
  uint32_t support = 0;
  uint16_t manufacturer = 0;
  uint16_t product = 0;
  std::string short_name;
  std::string long_name;
};

// One conversion from a compressed format to PCM.
class CodecStream {
 public:
  virtual ~CodecStream() = default;
  // Destination bytes that `source_bytes` of source give at most.
  virtual uint32_t DestinationSize(uint32_t source_bytes) const = 0;
  // The reverse: the source bytes, in whole blocks, that give at most
  // `destination_bytes` of destination.
  virtual uint32_t SourceSize(uint32_t destination_bytes) const = 0;
  // Converts whole source blocks of `in` (with `end`, also a last partial
  // block), appending the PCM to `out`. Returns the source bytes used.
  virtual uint32_t Convert(const uint8_t* in, uint32_t size, bool end, std::vector<uint8_t>& out) = 0;
};

class CodecRegistry {
 public:
  struct Driver {
    uint32_t id = 0;
    CodecDriverDetails details;
    bool details_readable = true;
    uint16_t decodes = 0;  // the format tag it converts to PCM
  };

  // The built-in IMA ADPCM driver, as installed.
  CodecRegistry();

  // Drivers in enumeration order; tests may change the list.
  std::vector<Driver> drivers;
  // Version: high 16 bits major.minor (0x0400 here).
  uint32_t version = 0x04000000u;

  // Calls `each(id, support)` for every driver until it returns false.
  // False only when enumeration itself fails (never for this registry).
  bool Enumerate(const std::function<bool(uint32_t id, uint32_t support)>& each) const;
  bool Details(uint32_t id, CodecDriverDetails& out) const;
  // The PCM format a source format converts to; false when no driver converts it.
  bool Suggest(const WaveFormat& source, WaveFormat& dest) const;
  // A conversion stream, or null when no driver converts `source` to `dest`.
  std::unique_ptr<CodecStream> Open(const WaveFormat& source, const WaveFormat& dest) const;

  // The record of the built-in driver.
  static Driver ImaAdpcmDriver();
};

// IMA ADPCM (format tag 17) blocks to 16-bit PCM. The block layout: per
// channel a 4-byte header (first sample, little-endian 16-bit; step index;
// a zero byte), then 4-byte groups of eight 4-bit codes per channel in turn,
// low nibble first. Samples per block = (block - 4 * channels) * 2 / channels + 1.
uint32_t ImaSamplesPerBlock(uint32_t block_align, uint16_t channels);
// Decodes one whole block into `out` (samples interleaved); false when the
// block is shorter than its header.
bool DecodeImaBlock(const uint8_t* block, uint32_t size, uint16_t channels, std::vector<int16_t>& out);

}  // namespace plat
