// Mixing 41 playing channels into a 44100 Hz stereo output, one second of
// output per iteration. The goal: at least 200 times faster than real time
// on one core. "x_realtime" is seconds of sound mixed per second of work.
//   same rate: every channel 44100 Hz stereo (straight mixing)
//   converted: every channel 22050 Hz mono, at its own attenuation (mixed at
//              22050 Hz, then through one libsoxr converter)
//   volumes:   same rate, each channel at its own attenuation
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio_device.h"

namespace {

constexpr int kChannels = 41;
constexpr uint32_t kOutRate = 44100;

void MixChannels(benchmark::State& state, uint32_t rate, uint16_t channels, bool volumes) {
  plat::AudioDevice dev;
  plat::BufferDesc pd;
  pd.flags = plat::kBufPrimary;
  std::shared_ptr<plat::SoundBuffer> primary;
  dev.CreateBuffer(pd, primary);
  primary->SetFormat(plat::WaveFormat::Pcm(2, kOutRate, 16));
  std::vector<std::shared_ptr<plat::SoundBuffer>> bufs;
  for (int c = 0; c < kChannels; ++c) {
    plat::BufferDesc d;
    d.flags = plat::kBufCtrlVolume | plat::kBufLocSoftware;
    d.format = plat::WaveFormat::Pcm(channels, rate, 16);
    d.bytes = d.format.bytes_per_second * 2;  // two seconds, looping
    std::shared_ptr<plat::SoundBuffer> b;
    dev.CreateBuffer(d, b);
    plat::LockedRegions r;
    b->Lock(0, 0, r, plat::kLockEntireBuffer);
    auto* s = reinterpret_cast<int16_t*>(r.first);
    for (uint32_t i = 0; i < r.first_bytes / 2; ++i)
      s[i] = static_cast<int16_t>(600 * std::sin(0.01 * i * (c + 1)));
    if (volumes) b->SetVolume(-50 * c);
    b->Play(true);
    bufs.push_back(b);
  }
  // The output pulls about 23 ms at a time, as the SDL output does.
  constexpr size_t kPull = 1024;
  std::vector<int16_t> out(kPull * 2);
  for (auto _ : state) {
    for (size_t done = 0; done < kOutRate; done += kPull) dev.Render(out.data(), kPull);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * (kOutRate / kPull * kPull) / kOutRate,
                         benchmark::Counter::kIsRate);
}

void BM_Mix41SameRate(benchmark::State& s) { MixChannels(s, 44100, 2, false); }
void BM_Mix41Volumes(benchmark::State& s) { MixChannels(s, 44100, 2, true); }
void BM_Mix41Converted(benchmark::State& s) { MixChannels(s, 22050, 1, true); }

BENCHMARK(BM_Mix41SameRate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix41Volumes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix41Converted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
