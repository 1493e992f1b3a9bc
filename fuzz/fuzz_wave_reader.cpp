// RIFF WAVE readers over any bytes: the whole-file header reader, the entry
// parser, the music part's header (both readings) and the IMA ADPCM conversion of what they find.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio_codec.h"
#include "sound/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy: a read past the input is a read past this block.
  std::vector<uint8_t> file(data, data + size);
  engine::WaveHeader h;
  if (engine::ReadWaveHeader(file.data(), file.size(), h) == engine::kWaveOk && h.has_data) {
    if (uint64_t{h.data_offset} + h.data_size > file.size()) __builtin_trap();
    plat::CodecRegistry codecs;
    plat::WaveFormat pcm;
    if (h.data_size <= (1u << 20) && codecs.Suggest(h.format, pcm)) {
      auto stream = codecs.Open(h.format, pcm);
      std::vector<uint8_t> out;
      if (stream) stream->Convert(file.data() + h.data_offset, h.data_size, true, out);
    }
  }
  engine::MemoryReadStream s(file);
  std::vector<uint8_t> samples;
  plat::WaveFormat f;
  uint32_t n = 0;
  if (engine::ParseWaveFile(s, static_cast<uint32_t>(file.size()), &f, &samples, &n) && samples.size() > size)
    __builtin_trap();
  // KOLVEN's reading of a music part's header, and PELIM's (a short "fmt "
  // chunk's missing bytes cleared).
  for (bool clear : {false, true}) {
    engine::StreamPartRange part{0, static_cast<int64_t>(size)};
    if (engine::ReadWaveFileHeader(file.data(), size < 48 ? size : 48, part, f, clear) &&
        (part.end > static_cast<int64_t>(size) || part.start < 0))
      __builtin_trap();
  }
  return 0;
}
