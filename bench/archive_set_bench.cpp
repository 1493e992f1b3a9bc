// A 1.2 MB entry of a packed archive read through a second-branch data set:
// again, from the set's cache, beside memcpy of the same bytes, and its first
// read, from the archive into the cache and out, in the same run (with the
// file in the system's page cache, as a game's data soon is). The cached read
// should stay within twice memcpy's time. Every benchmark counts the entry's
// bytes per iteration.
//   build/bench/bench/archive_set_bench --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "branch2/storage/archive_set.h"
#include "fixtures/archive_writer.h"
#include "fixtures/temp_folder.h"

namespace {

constexpr size_t kEntryBytes = 1200 * 1024;

fixtures::Bytes EntryBytes(uint8_t start) {
  fixtures::Bytes b(kEntryBytes);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(start + i * 7 + i / 4096);
  return b;
}

// The data folder with "GGD": a packed archive of two such entries.
const fixtures::TempFolder& Folder() {
  static const fixtures::TempFolder folder("vn_archive_bench");
  static const bool written = fixtures::WriteBytes(
      folder / "GGD", fixtures::PackedArchive({{"BG01.GGP", EntryBytes(1)}, {"BG02.GGP", EntryBytes(2)}}));
  (void)written;
  return folder;
}

// Reads the whole entry `name` through the set into `out`.
bool ReadEntry(branch2::CArchiveSet& set, const char* name, std::vector<uint8_t>& out) {
  if (!set.Select(name) || set.GetFileSize() != static_cast<int32_t>(out.size())) return false;
  set.Read(out.data(), static_cast<int32_t>(out.size()));
  set.CloseFile();
  return true;
}

void Memcpy(benchmark::State& state) {
  const fixtures::Bytes in = EntryBytes(1);
  std::vector<uint8_t> out(kEntryBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntryBytes));
}

void SecondReadFromTheCache(benchmark::State& state) {
  branch2::CImageSet set;
  std::vector<uint8_t> out(kEntryBytes);
  if (!set.Build(Folder().path(), "GGD", 10, false) || !ReadEntry(set, "BG01.GGP", out)) {
    state.SkipWithError("the set could not be read");
    return;
  }
  for (auto _ : state) {
    ReadEntry(set, "BG01.GGP", out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntryBytes));
}

// A cache of one entry and two files read in turn: every read is a first
// one, from the archive into the cache and from there to the caller.
void FirstReadFromThePackedArchive(benchmark::State& state) {
  branch2::CImageSet set;
  std::vector<uint8_t> out(kEntryBytes);
  if (!set.Build(Folder().path(), "GGD", 1, false)) {
    state.SkipWithError("the set could not be built");
    return;
  }
  bool second = false;
  for (auto _ : state) {
    ReadEntry(set, second ? "BG02.GGP" : "BG01.GGP", out);
    second = !second;
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntryBytes));
}

// The same entry from a set without a cache: straight from the archive.
void ReadWithoutACache(benchmark::State& state) {
  branch2::CImageSet set;
  std::vector<uint8_t> out(kEntryBytes);
  if (!set.Build(Folder().path(), "GGD", 0, false)) {
    state.SkipWithError("the set could not be built");
    return;
  }
  for (auto _ : state) {
    ReadEntry(set, "BG01.GGP", out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntryBytes));
}

BENCHMARK(Memcpy);
BENCHMARK(SecondReadFromTheCache);
BENCHMARK(FirstReadFromThePackedArchive);
BENCHMARK(ReadWithoutACache);

}  // namespace
