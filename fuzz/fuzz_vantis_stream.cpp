// VANTIS's music ring over any bytes, on the virtual clock: the first byte
// holds switches (bit 0 the music loops, bit 1 the ring is lost after its
// first refill, bit 2 its first restore fails); the rest is the music file.
// It is parsed and loaded, played for a few refills, stopped, played again
// the other way and released.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "games/vantis/sound/timer_stream_player.h"
#include "entry_fuzz_common.h"
#include "platform/headless/headless_platform.h"

namespace {

class Opener final : public engine::IStreamFileOpener {
 public:
  explicit Opener(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool OpenStreamFiles(engine::StreamPartFile&, engine::StreamPartFile& loop) override {
    loop.file = std::make_unique<fuzzing::BytesEntry>(bytes_);
    loop.start = 0;
    loop.end = loop.file->Size();
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // One platform and device for the whole run; a fresh ring for each input.
  static plat::HeadlessPlatform platform;
  static plat::AudioDevice* device = platform.OpenAudio();
  if (!device) return 0;
  const uint8_t loop = data[0] & 1;
  const bool lose = (data[0] & 2) != 0;
  const bool restore_fails = (data[0] & 4) != 0;
  Opener opener(std::vector<uint8_t>(data + 1, data + size));
  plat::VirtualClock& clock = platform.vclock();
  {
    vantis::CTimerStreamPlayer ring(clock, platform.queue());
    if (ring.Start(device, 44100, 2, 16, &opener, 0, 0) && ring.OpenTrack(nullptr, "MUSIC")) {
      ring.Play(0, loop);
      clock.Advance(600);
      if (lose && ring.ring()) {
        device->faults.restore_fails = restore_fails;
        device->LoseBuffer(*ring.ring());
        clock.Advance(500);
        device->faults.restore_fails = false;
      }
      clock.Advance(1000);
      ring.GetPositionMs();
      ring.Stop();
      ring.Play(0, loop ^ 1);
      clock.Advance(1000);
    }
    ring.Release();
  }
  platform.queue().Clear();
  return 0;
}
