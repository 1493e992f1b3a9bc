// The stream player's refill of one quarter of a 12-second buffer (3 s of
// 44100 Hz stereo) from an Ogg Vorbis track, beside libvorbisfile decoding
// the same track into a plain buffer, 3 s per iteration, in one run. The
// goal: the refill within 1.2 times the plain decode's time, and at least 50
// times faster than real time on one core. "x_realtime" is seconds of sound
// made per second of work. Tracks, made by sox and oggenc at quality 3:
//   tone:  a 440 Hz sine (little to decode)
//   noise: pink noise (the most a track can cost)
#include <benchmark/benchmark.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/tools.h"
#include "platform/audio_device.h"
#include "sound/sound_fixture.h"
#include "sound/stream_core.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRate = 44100;
constexpr double kTrackSeconds = 30;
constexpr uint32_t kQuarterBytes = kRate * 4 * 3;

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

// The Ogg file of a kind, made once per run (empty when a tool failed).
Bytes Track(const std::string& kind) {
  static std::map<std::string, Bytes> made;
  auto it = made.find(kind);
  if (it != made.end()) return it->second;
  fs::path dir = fs::temp_directory_path() / "stream_refill_bench";
  fs::create_directories(dir);
  fs::path wav = dir / (kind + ".wav"), ogg = dir / (kind + ".ogg");
  std::vector<std::string> sox = {"sox", "-n", "-r", std::to_string(kRate), "-c", "2", "-b", "16", "-e",
                                  "signed-integer", wav.string(), "synth", std::to_string(kTrackSeconds)};
  if (kind == "tone") {
    sox.insert(sox.end(), {"sine", "440", "vol", "0.5"});
  } else {
    sox.insert(sox.end(), {"pinknoise", "vol", "0.5"});
  }
  std::vector<uint8_t> bytes;
  if (fixtures::RunTool(sox) && fixtures::RunTool({"oggenc", "-Q", "-q", "3", "-o", ogg.string(), wav.string()}))
    bytes = fixtures::ReadFile(ogg);
  return made[kind] = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

class Opener final : public engine::IStreamFileOpener {
 public:
  explicit Opener(Bytes bytes) : bytes_(std::move(bytes)) {}
  bool OpenStreamFiles(engine::StreamPartFile& intro, engine::StreamPartFile& loop) override {
    loop.file = std::make_unique<engine::testing::MemoryEntry>(bytes_);
    loop.start = 0;
    loop.end = loop.file->Size();
    return true;
  }

 private:
  Bytes bytes_;
};

void SetRate(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 3.0, benchmark::Counter::kIsRate);
}

// The decoder thread's work for one signalled quarter: the next 3 s of the
// looping track into the quarter played before, under the core's lock.
void Refill(benchmark::State& state, const std::string& kind) {
  Bytes bytes = Track(kind);
  if (bytes->empty()) {
    state.SkipWithError("sox or oggenc failed");
    return;
  }
  plat::AudioDevice device;
  Opener opener(bytes);
  engine::CStreamCore core;
  std::lock_guard<std::mutex> l(core.mutex());
  engine::CStreamCore::Config config;
  config.buffer_seconds = 12;
  if (!core.Attach(&device, plat::WaveFormat::Pcm(2, kRate, 16), &opener, config) ||
      !core.OpenSlot(0, nullptr, "TRACK.OGG") || core.slot(0).quarter_size != kQuarterBytes) {
    state.SkipWithError("the track did not open");
    return;
  }
  core.RewindSlot(0, 1);
  uint32_t quarter = 0;
  for (auto _ : state) {
    core.FillQuarters(0, quarter + 3, 1);
    quarter = (quarter + 1) % engine::CStreamCore::kQuarters;
  }
  SetRate(state);
}

struct Memory {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

size_t MemRead(void* out, size_t size, size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  size_t n = std::min(size * count, m->bytes->size() - m->pos);
  std::memcpy(out, m->bytes->data() + m->pos, n);
  m->pos += n;
  return n / size;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos)
                                                              : static_cast<int64_t>(m->bytes->size());
  int64_t at = base + offset;
  if (at < 0 || at > static_cast<int64_t>(m->bytes->size())) return -1;
  m->pos = static_cast<size_t>(at);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

// libvorbisfile alone: the same 3 s decoded into a plain buffer, the track
// started again at its end.
void Plain(benchmark::State& state, const std::string& kind) {
  Bytes bytes = Track(kind);
  if (bytes->empty()) {
    state.SkipWithError("sox or oggenc failed");
    return;
  }
  Memory m{bytes.get()};
  OggVorbis_File vf;
  ov_callbacks cb{&MemRead, &MemSeek, nullptr, &MemTell};
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) {
    state.SkipWithError("the track did not open");
    return;
  }
  std::vector<char> out(kQuarterBytes);
  for (auto _ : state) {
    size_t done = 0;
    while (done < out.size()) {
      long n = ov_read(&vf, out.data() + done, static_cast<int>(out.size() - done), 0, 2, 1, nullptr);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        ov_raw_seek(&vf, 0);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  ov_clear(&vf);
  SetRate(state);
}

void BM_RefillQuarterTone(benchmark::State& s) { Refill(s, "tone"); }
void BM_PlainDecodeTone(benchmark::State& s) { Plain(s, "tone"); }
void BM_RefillQuarterNoise(benchmark::State& s) { Refill(s, "noise"); }
void BM_PlainDecodeNoise(benchmark::State& s) { Plain(s, "noise"); }

BENCHMARK(BM_RefillQuarterTone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecodeTone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillQuarterNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecodeNoise)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
