/*
 * Decodes IMA ADPCM blocks to interleaved 16-bit PCM and keeps the list of drivers through which
 * callers reach that decoder. Open asks Suggest whether an enabled driver takes the source format,
 * then hands out an ImaStream only if the wanted format equals the suggestion. The stream cuts its
 * input into blocks and passes each one to DecodeImaBlock, which runs one ImaChannel per channel.
 * Each block's header reloads the predictor and step index, so no decoder state passes from one
 * block to the next.
 */
#include "platform/audio_codec.h"

#include <algorithm>

namespace plat {

namespace {

constexpr int16_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int8_t kImaIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

struct ImaChannel {
  int32_t sample = 0;
  int32_t index = 0;

  // Each shift truncates on its own, so the sum can't be folded into one multiplication. From
  // sample 0 and index 0 (step 7), code 7 gives 0 + 1 + 3 + 7 = 11 and moves the index to 8, so
  // the next code uses step 16.
  int16_t Decode(uint8_t code) {
    int32_t step = kImaSteps[index];
    int32_t diff = step >> 3;
    if (code & 1) diff += step >> 2;
    if (code & 2) diff += step >> 1;
    if (code & 4) diff += step;
    sample = (code & 8) ? sample - diff : sample + diff;
    sample = std::clamp(sample, -32768, 32767);
    // Moves only after the difference is taken. The mask drops the sign bit, and the clamp keeps
    // the next lookup inside the 89 steps.
    index = std::clamp(index + kImaIndexStep[code & 7], 0, 88);
    return static_cast<int16_t>(sample);
  }
};

bool IsImaSource(const WaveFormat& f) {
  // Demands at least one whole round of codes after the headers, which also keeps the block size
  // ImaStream divides by above zero.
  return f.tag == kWaveTagImaAdpcm && f.bits == 4 && (f.channels == 1 || f.channels == 2) && f.rate > 0 &&
         f.block_align > 4u * f.channels && f.block_align % (4u * f.channels) == 0;
}

class ImaStream final : public CodecStream {
 public:
  explicit ImaStream(const WaveFormat& source)
      : block_(source.block_align), channels_(source.channels),
        per_block_(ImaSamplesPerBlock(source.block_align, source.channels)) {}

  uint32_t DestinationSize(uint32_t source_bytes) const override {
    uint64_t n = static_cast<uint64_t>(source_bytes / block_) * per_block_ * channels_ * 2;
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(n);
  }

  // Rounds down to whole blocks. With mono blocks of 1024 bytes, each giving 4082 bytes, a request
  // for 10000 yields 2048, and one below 4082 yields 0.
  uint32_t SourceSize(uint32_t destination_bytes) const override {
    const uint64_t per_block = uint64_t{per_block_} * channels_ * 2;
    if (per_block == 0) return 0;
    const uint64_t n = destination_bytes / per_block * block_;
    // The cap is cut back to a block multiple, so even a saturated answer ends on a block
    // boundary.
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu / block_ * block_ : static_cast<uint32_t>(n);
  }

  uint32_t Convert(const uint8_t* in, uint32_t size, bool end, std::vector<uint8_t>& out) override {
    uint32_t used = 0;
    std::vector<int16_t> pcm;
    while (size - used >= block_) {
      pcm.clear();
      DecodeImaBlock(in + used, block_, channels_, pcm);
      // Writes the low byte first whatever the host's byte order.
      for (int16_t s : pcm) {
        out.push_back(static_cast<uint8_t>(s));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
      }
      used += block_;
    }
    return used;
  }

 private:
  uint32_t block_;
  uint16_t channels_;
  uint32_t per_block_;
};

}  // namespace

uint32_t ImaSamplesPerBlock(uint32_t block_align, uint16_t channels) {
  if (channels == 0 || block_align < 4u * channels) return 0;
  // A mono block of 1024 bytes gives 1020 x 2 + 1 = 2041; the 1 is the sample held in the header.
  return (block_align - 4u * channels) * 2u / channels + 1u;
}

bool DecodeImaBlock(const uint8_t* block, uint32_t size, uint16_t channels, std::vector<int16_t>& out) {
  if (channels == 0 || channels > 2 || size < 4u * channels) return false;
  ImaChannel ch[2];
  for (uint16_t c = 0; c < channels; ++c) {
    const uint8_t* h = block + 4 * c;
    ch[c].sample = static_cast<int16_t>(static_cast<uint16_t>(h[0] | h[1] << 8));
    // A damaged step index starts from the smallest step.
    ch[c].index = h[2] > 88 ? 0 : h[2];
    // The header's sample is itself the channel's first output, so pushing it channel by channel
    // already interleaves the first frame.
    out.push_back(static_cast<int16_t>(ch[c].sample));
  }
  // Each round: four bytes (eight codes) for every channel in turn.
  const uint32_t round = 4u * channels;
  uint32_t groups = (size - 4u * channels) / round;
  // Taken after the header samples, so whatever `out` held before stays in place.
  size_t base = out.size();
  out.resize(base + static_cast<size_t>(groups) * 8 * channels);
  const uint8_t* p = block + 4u * channels;
  for (uint32_t g = 0; g < groups; ++g) {
    for (uint16_t c = 0; c < channels; ++c) {
      for (int i = 0; i < 4; ++i) {
        uint8_t b = *p++;
        // Codes lie in runs of eight per channel but go out interleaved. In stereo, g = 1, i = 2,
        // c = 1 gives base + (8 + 4) x 2 + 1 = base + 25, and the high nibble lands one frame
        // later at base + 27.
        size_t at = base + (static_cast<size_t>(g) * 8 + static_cast<size_t>(i) * 2) * channels + c;
        out[at] = ch[c].Decode(b & 0x0F);
        out[at + channels] = ch[c].Decode(b >> 4);
      }
    }
  }
  return true;
}

CodecRegistry::Driver CodecRegistry::ImaAdpcmDriver() {
  Driver d;
  d.id = 1;
  d.details.support = kCodecSupportCodec;
  d.details.manufacturer = 1;
  d.details.product = 34;
  d.details.short_name = "Microsoft IMA ADPCM";
  d.details.long_name = "Microsoft IMA ADPCM CODEC";
  d.decodes = kWaveTagImaAdpcm;
  return d;
}

CodecRegistry::CodecRegistry() { drivers.push_back(ImaAdpcmDriver()); }

bool CodecRegistry::Enumerate(const std::function<bool(uint32_t, uint32_t)>& each) const {
  for (const Driver& d : drivers) {
    // Stopping early is the callback's choice, not a failure, so the result is still true.
    if (!each(d.id, d.details.support)) break;
  }
  return true;
}

bool CodecRegistry::Details(uint32_t id, CodecDriverDetails& out) const {
  for (const Driver& d : drivers) {
    if (d.id == id) {
      if (!d.details_readable) return false;
      out = d.details;
      return true;
    }
  }
  return false;
}

bool CodecRegistry::Suggest(const WaveFormat& source, WaveFormat& dest) const {
  for (const Driver& d : drivers) {
    if (d.decodes != source.tag || (d.details.support & kCodecSupportDisabled)) continue;
    // A matching tag is not enough: a malformed layout gets no suggestion, and `dest` stays
    // untouched.
    if (source.tag == kWaveTagImaAdpcm && IsImaSource(source)) {
      dest = WaveFormat::Pcm(source.channels, source.rate, 16);
      return true;
    }
  }
  return false;
}

std::unique_ptr<CodecStream> CodecRegistry::Open(const WaveFormat& source, const WaveFormat& dest) const {
  WaveFormat want;
  if (!Suggest(source, want)) return nullptr;
  // The stream changes neither rate, channel count nor sample size, so any difference from the
  // suggestion is refused.
  if (!dest.IsPcm() || dest.channels != want.channels || dest.rate != want.rate || dest.bits != want.bits)
    return nullptr;
  return std::make_unique<ImaStream>(source);
}

}  // namespace plat
