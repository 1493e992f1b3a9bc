// The Ogg Vorbis memory decoder over any bytes: open, length, and a bounded
// decode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/ogg_memory_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  engine::COggMemoryDecoder d;
  if (!d.Open(file.data(), static_cast<uint32_t>(file.size()))) return 0;
  uint64_t length = d.GetLength64();
  // A forged length must not make a huge block; decode a bounded part.
  uint32_t take = static_cast<uint32_t>(length < (1u << 20) ? length : (1u << 20));
  if (take == 0) take = 4096;
  std::vector<uint8_t> pcm(take);
  d.Read(pcm.data(), take);
  return 0;
}
