// One refill of VANTIS's music ring: the 0.5 s of 44100 Hz stereo that a
// tick finds freed, read from an entry stream into the two parts the ring
// locks across its end, against the 500 ms of music it covers. The goal: at
// least 500 times faster than that. "x_realtime" is seconds of music
// refilled per second of work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "fixtures/wave_writer.h"
#include "games/vantis/sound/timer_stream_player.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "sound/sound_fixture.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kTickBytes = kRate * 4 / 2;

class Opener final : public engine::IStreamFileOpener {
 public:
  Opener() {
    std::vector<int16_t> s(static_cast<size_t>(kRate) * 2 * 30);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 7);
    bytes_ = std::make_shared<const std::vector<uint8_t>>(fixtures::PcmWave(2, kRate, s));
  }
  const std::vector<uint8_t>& bytes() const { return *bytes_; }
  bool OpenStreamFiles(engine::StreamPartFile&, engine::StreamPartFile& loop) override {
    loop.file = std::make_unique<engine::testing::MemoryEntry>(bytes_);
    loop.end = loop.file->Size();
    return true;
  }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// The ring with each refill aimed across its end: the cursor half a tick
// past the start, the write offset half a tick before the end.
class AimedRing final : public vantis::CTimerStreamPlayer {
 public:
  using CTimerStreamPlayer::CTimerStreamPlayer;
  void Aim() {
    write_offset_ = ring_size_ - kTickBytes / 2;
    ring()->SetCurrentPosition(kTickBytes / 2);
  }
  // The first refill wrote the file's bytes from the end of the first fill
  // (data start + ring) into both parts.
  bool WroteBothParts(const std::vector<uint8_t>& file) {
    plat::LockedRegions r;
    if (plat::AudioFailed(ring()->Lock(0, 0, r, plat::kLockEntireBuffer))) return false;
    const uint8_t* from = file.data() + header_.data_start + ring_size_;
    const bool ok = std::equal(from, from + kTickBytes / 2, r.first + ring_size_ - kTickBytes / 2) &&
                    std::equal(from + kTickBytes / 2, from + kTickBytes, r.first);
    ring()->Unlock(r);
    return ok;
  }
};

void BM_RingRefillOfOneTick(benchmark::State& state) {
  plat::RealClock clock;
  plat::MessageQueue queue;
  plat::AudioDevice device;
  Opener opener;
  AimedRing ring(clock, queue);
  ring.hooks.refuse_timer = true;  // the ticks are the benchmark's
  if (!ring.Start(&device, kRate, 2, 16, &opener, 0, 0) || !ring.OpenTrack(nullptr, "MUSIC.WAV")) {
    state.SkipWithError("the music did not load");
    return;
  }
  ring.Play(0, 1);
  ring.Aim();
  ring.OnRefillTimer();
  if (!ring.WroteBothParts(opener.bytes())) {
    state.SkipWithError("the refill did not write the next music");
    return;
  }
  for (auto _ : state) {
    ring.Aim();
    ring.OnRefillTimer();
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.5, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTickBytes);
}

BENCHMARK(BM_RingRefillOfOneTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
