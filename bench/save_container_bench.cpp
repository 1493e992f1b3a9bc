// DORVA's save container: a full container (30 slot blocks of 66172 bytes,
// the persistent blocks, read marks of 100000 messages) rewritten with a new
// flag block, beside one plain write of the same bytes, both with the disk
// flushes left out (a file layer whose fsyncs do nothing), so the figure is
// the container's own cost: the goal is at most 1.5 times the plain write.
// And 1 << 24 flags in random runs through the run-length code both ways
// (goal: under 50 ms each).
//   build/bench/bench/save_container_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "engine/store_file.h"
#include "fixtures/archive_writer.h"
#include "fixtures/container_writer.h"
#include "fixtures/temp_folder.h"
#include "games/dorva/script/save_container.h"
#include "script/flag_set.h"

namespace {

// The real files, without the flushes.
class NoSyncOps final : public plat::FileOps {
 public:
  plat::FileOps& p = plat::PosixFileOps();
  int Open(const std::filesystem::path& path, plat::OpenMode mode) override { return p.Open(path, mode); }
  int Lock(int fd, bool exclusive) override { return p.Lock(fd, exclusive); }
  ssize_t Read(int fd, void* out, size_t n) override { return p.Read(fd, out, n); }
  ssize_t PRead(int fd, void* out, size_t n, uint64_t offset) override { return p.PRead(fd, out, n, offset); }
  ssize_t Write(int fd, const void* data, size_t n) override { return p.Write(fd, data, n); }
  ssize_t PWrite(int fd, const void* data, size_t n, uint64_t offset) override {
    return p.PWrite(fd, data, n, offset);
  }
  // Zero is the success result of fsync, so the container carries on as if the data had reached
  // the disk; the other flushes below answer the same way.
  int Fsync(int) override { return 0; }
  int Fdatasync(int) override { return 0; }
  int Truncate(int fd, uint64_t length) override { return p.Truncate(fd, length); }
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override { return p.Rename(from, to); }
  int Unlink(const std::filesystem::path& path) override { return p.Unlink(path); }
  int Stat(const std::filesystem::path& path, plat::FileStat& out) override { return p.Stat(path, out); }
  int FStat(int fd, plat::FileStat& out) override { return p.FStat(fd, out); }
  int Close(int fd) override { return p.Close(fd); }
  int SyncFolder(const std::filesystem::path&) override { return 0; }
};

// Lays down runs that alternate between clear and set, the first one clear, until `bits` flags are
// covered. The distribution counts failures before a success, mean - 1 on average, and the 1 added
// below brings a run to `mean`: for 20, p is 0.05, 19 failures on average, plus 1. `mean` must be
// above 1, as p has to stay below 1.
engine::CFlagSet RandomRuns(int32_t bits, int mean, uint32_t start) {
  engine::CFlagSet f(bits);
  std::mt19937 random(start);
  std::geometric_distribution<int32_t> length(1.0 / mean);
  bool on = false;
  for (int32_t at = 0; at < bits;) {
    // The added 1 keeps a run from being empty, so `at` moves on every pass and the loop ends; the
    // min cuts the last run off at `bits`.
    const int32_t d = std::min(bits - at, length(random) + 1);
    // The range takes its last index, not its end: a run of 3 from 5 sets 5 to 7.
    if (on) f.SetRange(at, at + d - 1, 1);
    at += d;
    on = !on;
  }
  return f;
}

fixtures::Bytes FullContainer() {
  std::map<int, fixtures::Bytes> blocks;
  // Each slot is filled with its own number; the 30 slots alone come to 1985160 bytes.
  for (int slot = 0; slot < 30; ++slot) blocks[slot] = fixtures::Bytes(66172, static_cast<uint8_t>(slot));
  blocks[30] = fixtures::FlagRecord(2048, {1, 2, 3}, 4);
  blocks[31] = fixtures::VariableRecord(2048, {}, 4);
  // 100001 flags give indexes 0 to 100000.
  blocks[32] = RandomRuns(100001, 6, 7).RunLengthBlock();
  return fixtures::ContainerFile(blocks);
}

void Rewrite(benchmark::State& state) {
  fixtures::TempFolder folder("vn_container_bench");
  // Declared before the container that is handed it, so it is destroyed after it.
  NoSyncOps ops;
  const fixtures::Bytes full = FullContainer();
  fixtures::WriteBytes(folder / "DORVA.SAV", full);
  const dorva::CSaveContainer c(folder.path(), "DORVA.SAV", ops);
  dorva::BlockPlan plan;
  // Made with the same arguments as block 30 of the full container, so each pass is given the same
  // record.
  plan[dorva::kFlagBlockEntry] = dorva::BlockAction::New(fixtures::FlagRecord(2048, {1, 2, 3}, 4));
  for (auto _ : state)
    if (!c.Rewrite(plan)) state.SkipWithError("rewrite failed");
  // Counts the whole container, not just the new block, to compare with the plain write.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * full.size()));
}
BENCHMARK(Rewrite)->Unit(benchmark::kMillisecond);

void PlainWrite(benchmark::State& state) {
  fixtures::TempFolder folder("vn_container_bench");
  const fixtures::Bytes full = FullContainer();
  const std::string path = (folder / "PLAIN").string();
  for (auto _ : state) {
    // Opening, emptying and closing the file are all inside the timed loop.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A short write counts as a failure too, since the pass would then have written fewer bytes
    // than are counted.
    if (fd < 0 || ::write(fd, full.data(), full.size()) != static_cast<ssize_t>(full.size()))
      state.SkipWithError("write failed");
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * full.size()));
}
BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond);

// Built at the first call and shared by both run-length benchmarks, which fetch it before their
// timed loops: 16777216 flags in roughly 840000 runs.
const engine::CFlagSet& BigStore() {
  static const engine::CFlagSet f = RandomRuns(1 << 24, 20, 11);
  return f;
}

void EncodeRunLength(benchmark::State& state) {
  const engine::CFlagSet& f = BigStore();
  for (auto _ : state) benchmark::DoNotOptimize(f.RunLengthBlock());
}
BENCHMARK(EncodeRunLength)->Unit(benchmark::kMillisecond);

void DecodeRunLength(benchmark::State& state) {
  const std::vector<uint8_t> block = BigStore().RunLengthBlock();
  // Sized like the store the block came from, and reused, so later passes decode over flags
  // already loaded.
  engine::CFlagSet back(1 << 24);
  for (auto _ : state) {
    // A new file each pass, so that reading starts at the front of the block again.
    engine::MemoryStoreFile file(block);
    if (!back.LoadRunLength(file)) state.SkipWithError("decode failed");
  }
}
BENCHMARK(DecodeRunLength)->Unit(benchmark::kMillisecond);

}  // namespace
