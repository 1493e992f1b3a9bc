// Music tracks over any bytes, as the stream player reads them from the
// music set: the first byte splits the rest into an intro and a loop part;
// the track is opened into a slot (Ogg Vorbis or WAVE by content) and its
// buffer filled quarter by quarter for a few passes with the loop on, then
// once more without it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "entry_fuzz_common.h"
#include "platform/headless/headless_platform.h"
#include "sound/stream_core.h"

namespace {

class Opener final : public engine::IStreamFileOpener {
 public:
  std::vector<uint8_t> intro, loop;
  bool OpenStreamFiles(engine::StreamPartFile& i, engine::StreamPartFile& l) override {
    for (auto [part, bytes] : {std::pair{&i, &intro}, std::pair{&l, &loop}}) {
      if (part->name.empty()) continue;
      part->file = std::make_unique<fuzzing::BytesEntry>(*bytes);
      part->start = 0;
      part->end = part->file->Size();
    }
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // One platform and device for the whole run; a fresh core for each input.
  static plat::HeadlessPlatform platform;
  static plat::AudioDevice* device = platform.OpenAudio();
  if (!device) return 0;
  Opener opener;
  const size_t split = std::min<size_t>(size - 1, size_t{data[0]} * 64);
  opener.intro.assign(data + 1, data + 1 + split);
  opener.loop.assign(data + 1 + split, data + size);
  engine::CStreamCore core;
  std::lock_guard<std::mutex> l(core.mutex());
  // Short buffers keep each input quick.
  engine::CStreamCore::Config config;
  config.buffer_seconds = 1;
  if (!core.Attach(device, plat::WaveFormat::Pcm(2, 22050, 16), &opener, config)) return 0;
  if (!core.OpenSlot(0, split ? "INTRO" : nullptr, "LOOP")) return 0;
  for (uint8_t loop : {1, 0}) {
    core.RewindSlot(0, loop);
    core.FillQuarters(0, 0, 2);
    for (uint32_t q = 2; q < 8; ++q) core.FillQuarters(0, q, 1);
  }
  core.Detach();
  return 0;
}
