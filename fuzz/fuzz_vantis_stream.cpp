// VANTIS's music ring, or TRENK2's (with IMA ADPCM music), over any bytes,
// on the virtual clock: the first byte holds switches (bit 0 the music
// loops, bit 1 the ring is lost after its first refill, bit 2 its first
// restore fails, bit 3 TRENK2's ring, bit 4 in its 44100 Hz rate mode); the
// rest is the music file. It is parsed and loaded, played for a few
// refills, stopped, played again the other way and released.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "games/trenk2/sound/timer_stream_player.h"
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
  const bool trenk2 = (data[0] & 8) != 0;
  const uint32_t rate = trenk2 && !(data[0] & 16) ? 22050 : 44100;
  {
    std::unique_ptr<vantis::CTimerStreamPlayer> player;
    if (trenk2) {
      player = std::make_unique<trenk2::CTimerStreamPlayer>(clock, platform.queue(), platform.codecs());
    } else {
      player = std::make_unique<vantis::CTimerStreamPlayer>(clock, platform.queue());
    }
    vantis::CTimerStreamPlayer& ring = *player;
    if (ring.Start(device, rate, 2, 16, &opener, 0, 0) && ring.OpenTrack(nullptr, "MUSIC")) {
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
