// TRENK2's music ring in its 22050 Hz mode: one PCM refill of 22.05 kHz
// stereo (the half ring a tick writes once half the ring is free) and one
// ADPCM refill of the same music as IMA ADPCM (half a ring converted and
// copied in), each against the 2.5 s of music it covers. The goal: at
// least 50 times faster than that. "x_realtime" is seconds of music
// refilled per second of work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "fixtures/wave_writer.h"
#include "games/trenk2/sound/timer_stream_player.h"
#include "platform/audio_codec.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "sound/sound_fixture.h"

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kRing = kRate * 20;  // mode 0: 5 s of 16-bit stereo
constexpr uint32_t kHalf = kRing / 2;
// Where an aimed PCM refill splits: this much after the ring's start (in
// whole frames), the rest of the half ring before its end.
constexpr uint32_t kSecondPart = kHalf / 2 / 4 * 4;
constexpr uint32_t kFirstPart = kHalf - kSecondPart;

std::vector<uint8_t> PcmMusic() {
  std::vector<int16_t> s(static_cast<size_t>(kRate) * 2 * 30);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 7);
  return fixtures::PcmWave(2, kRate, s);
}

// 30 s of IMA ADPCM stereo in 1024-byte blocks of made-up codes.
std::vector<uint8_t> AdpcmMusic() {
  plat::WaveFormat f;
  f.tag = plat::kWaveTagImaAdpcm;
  f.channels = 2;
  f.rate = kRate;
  f.block_align = 1024;
  f.bits = 4;
  f.bytes_per_second = kRate * 1024 / 1017;
  f.extra_size = 2;
  f.extra = {0xF9, 0x03};
  std::vector<uint8_t> data(650 * 1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + i / 1024);
  for (size_t b = 0; b < 650; ++b) data[b * 1024 + 2] = data[b * 1024 + 6] = static_cast<uint8_t>(b % 60);
  return fixtures::RiffWave({fixtures::Chunk{"fmt ", f.Bytes()}, fixtures::Chunk{"data", data}});
}

class Opener final : public engine::IStreamFileOpener {
 public:
  explicit Opener(std::vector<uint8_t> bytes) : bytes_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}
  const std::vector<uint8_t>& bytes() const { return *bytes_; }
  bool OpenStreamFiles(engine::StreamPartFile&, engine::StreamPartFile& loop) override {
    loop.file = std::make_unique<engine::testing::MemoryEntry>(bytes_);
    loop.end = loop.file->Size();
    return true;
  }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// The ring with each refill aimed at half a ring freed across its end.
class AimedRing final : public trenk2::CTimerStreamPlayer {
 public:
  using trenk2::CTimerStreamPlayer::CTimerStreamPlayer;
  void AimPcm() {
    write_offset_ = ring_size_ - kFirstPart;
    ring()->SetCurrentPosition(kSecondPart);
  }
  // The play cursor moved on by a little more than half a ring, so that
  // less than half a ring of PCM lies ahead.
  // The aimed PCM refill wrote the music one ring on into both parts.
  bool WrotePcm(const std::vector<uint8_t>& file) {
    plat::LockedRegions r;
    if (plat::AudioFailed(ring()->Lock(0, 0, r, plat::kLockEntireBuffer))) return false;
    const uint8_t* from = file.data() + header_.data_start + ring_size_;
    const bool ok = std::equal(from, from + kFirstPart, r.first + ring_size_ - kFirstPart) &&
                    std::equal(from + kFirstPart, from + kHalf, r.first);
    ring()->Unlock(r);
    return ok;
  }
  void AimAdpcm() {
    uint32_t play = 0;
    ring()->GetCurrentPosition(&play, nullptr);
    ring()->SetCurrentPosition((play + kHalf + 4096) % ring_size_);
  }
};

void Run(benchmark::State& state, bool adpcm) {
  plat::RealClock clock;
  plat::MessageQueue queue;
  plat::AudioDevice device;
  plat::CodecRegistry codecs;
  Opener opener(adpcm ? AdpcmMusic() : PcmMusic());
  AimedRing ring(clock, queue, codecs);
  ring.hooks.period_ms = 1000000;  // the ticks are the benchmark's
  if (!ring.Start(&device, kRate, 2, 16, &opener, 0, 0) || !ring.OpenTrack(nullptr, "MUSIC.WAV")) {
    state.SkipWithError("the music did not load");
    return;
  }
  if (ring.ring_size() != kRing || ring.adpcm() != adpcm) {
    state.SkipWithError("not the ring asked for");
    return;
  }
  ring.Play(0, 1);
  if (!adpcm) {
    ring.AimPcm();
    ring.OnRefillTimer();
    if (!ring.WrotePcm(opener.bytes())) {
      state.SkipWithError("the refill did not write the next music");
      return;
    }
  }
  const uint32_t refills = ring.adpcm_refills();
  for (auto _ : state) {
    if (adpcm) {
      ring.AimAdpcm();
    } else {
      ring.AimPcm();
    }
    ring.OnRefillTimer();
  }
  if (adpcm && ring.adpcm_refills() - refills != state.iterations()) {
    state.SkipWithError("a tick made no refill");
    return;
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 2.5, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kHalf);
}

void BM_PcmHalfRingRefill(benchmark::State& state) { Run(state, false); }
void BM_AdpcmHalfRingRefill(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_PcmHalfRingRefill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdpcmHalfRingRefill)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
