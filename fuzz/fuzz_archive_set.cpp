// A second-branch data set over a fuzzed archive. The first byte chooses the
// layout (bit 0: the archive is the continuation "GGD1" beside a folder
// "GGD", else it is "GGD" itself; bit 1: the sequential access hint), the
// rest is the archive file. The set is built with a cache of 2; every entry
// is selected by its whole name and by its stem, read whole and past its end,
// sought past its end, loaded as a file object and opened on a handle of its
// own, and the bytes must be the entry's own as the parser finds it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "branch2/storage/archive_set.h"
#include "storage/archive_file.h"
#include "storage/archive_format.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("vn_fuzz_archive_set_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(p, ec);
    fs::create_directories(p / "base" / "GGD", ec);
    std::ofstream(p / "base" / "GGD" / "START.ISF", std::ios::binary) << "folder start";
    std::ofstream(p / "base" / "GGD" / "BG01.GGP", std::ios::binary) << "folder picture";
    fs::create_directories(p / "alone", ec);
    std::atexit([] {
      std::error_code e;
      fs::remove_all(Folder(), e);
    });
    return p;
  }();
  return folder;
}

void Write(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The set's bytes of its current file must be `want`, with zeros beyond.
void CheckSelected(branch2::CArchiveSet& set, const uint8_t* want, uint32_t size) {
  if (set.GetFileSize() != static_cast<int32_t>(size)) __builtin_trap();
  std::vector<uint8_t> buf(size + 16u, 0xAA);
  if (set.Read(buf.data(), static_cast<int32_t>(buf.size())) != static_cast<int32_t>(size)) __builtin_trap();
  for (uint32_t i = 0; i < size; ++i)
    if (buf[i] != want[i]) __builtin_trap();
  for (size_t i = size; i < buf.size(); ++i)
    if (buf[i] != 0) __builtin_trap();
  if (set.Skip(0) != static_cast<int32_t>(size)) __builtin_trap();
  set.Seek(0x7FFFFFF0);
  uint8_t tail[8];
  if (set.Read(tail, sizeof tail) != 0) __builtin_trap();
  if (set.Skip(-static_cast<int32_t>(size)) != 0) __builtin_trap();
  set.Seek(size / 2);
  set.Read(tail, sizeof tail);
  set.Seek(-1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const uint8_t* archive = data + 1;
  const size_t length = size - 1;
  const fs::path folder = Folder() / ((mode & 1) ? "base" : "alone");
  Write(folder / ((mode & 1) ? "GGD1" : "GGD"), archive, length);

  branch2::CPlainSet set;
  const bool built = set.Build(folder, "GGD", 2, (mode & 2) != 0);
  engine::MemoryByteSource src(archive, length);
  engine::ArchiveDirectory dir;
  const bool parsed = engine::ParseArchiveDirectory(src, dir, engine::kArchivePacked);
  // A damaged archive fails the whole build.
  if (built != parsed || set.IsEmpty() == built) __builtin_trap();
  if (!built) {
    if (set.Select("START.ISF") || set.LoadFile("START") || set.Locate("BG01")) __builtin_trap();
    return 0;
  }
  size_t probes = 0;
  for (const engine::ArchiveEntry& e : dir.entries) {
    if (++probes > 48) break;
    const std::string whole(e.Name());
    if (!engine::IsPlainDataName(whole)) {
      if (set.Select(whole)) __builtin_trap();
      continue;
    }
    for (const std::string& name : {whole, whole.substr(0, whole.find('.'))}) {
      if (!engine::IsPlainDataName(name)) continue;
      const int32_t i = engine::FindArchiveEntry(dir, name);
      if (i < 0) __builtin_trap();
      const engine::ArchiveEntry& want = dir.entries[static_cast<size_t>(i)];
      const uint8_t* bytes = archive + want.offset;
      if (!set.Select(name)) __builtin_trap();
      CheckSelected(set, bytes, want.size);
      // Again, now from the cache.
      if (!set.OpenFile(name, true)) __builtin_trap();
      CheckSelected(set, bytes, want.size);
      branch2::CDataFile* f = set.LoadFile(name);
      if (!f || f->GetLength() != want.size) __builtin_trap();
      std::vector<uint8_t> buf(want.size + 4u);
      if (f->Read(buf.data(), static_cast<uint32_t>(buf.size())) != want.size) __builtin_trap();
      for (uint32_t k = 0; k < want.size; ++k)
        if (buf[k] != bytes[k]) __builtin_trap();
      f->Seek(0xFFFFFFFFu);
      if (f->Read(buf.data(), 4) != 0) __builtin_trap();
      set.CloseFile();
      std::unique_ptr<engine::IEntryStream> h = set.OpenFile(std::string_view(name));
      if (!h || h->Size() != want.size) __builtin_trap();
      if (h->ReadAt(want.size, buf.data(), 4) != 0) __builtin_trap();
      if (want.size && (h->ReadAt(want.size - 1, buf.data(), 4) != 1 || buf[0] != bytes[want.size - 1]))
        __builtin_trap();
    }
  }
  for (const char* probe : {"..\\GGD1", "../GGD", "*.*", "a:b", "/etc/passwd"})
    if (set.Select(probe) || set.LoadFile(probe) || set.Locate(probe)) __builtin_trap();
  for (const char* probe : {"START", "bg01.ggp", "ZZZZZZZZ.ZZZ"}) {
    uint8_t buf[32];
    if (set.Select(probe)) {
      set.Read(buf, sizeof buf);
      set.Seek(1 << 30);
      set.Read(buf, sizeof buf);
    }
    if (branch2::CDataFile* f = set.LoadFile(probe)) f->Read(buf, sizeof buf);
  }
  set.Clear();
  return 0;
}
