// Data archives: any bytes parsed as an archive directory, every entry looked
// up again by its whole name and by its stem, and read within the data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "storage/archive_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::MemoryByteSource src(data, size);
  engine::ArchiveDirectory dir;
  if (!engine::ParseArchiveDirectory(src, dir)) {
    if (!dir.entries.empty()) __builtin_trap();
    return 0;
  }
  if (dir.entries.empty()) __builtin_trap();
  uint8_t sink = 0;
  for (const engine::ArchiveEntry& e : dir.entries) {
    if (static_cast<uint64_t>(e.offset) + e.size > size) __builtin_trap();
    if (e.size) sink ^= data[e.offset] ^ data[e.offset + e.size - 1];
    std::string name(e.Name());
    int32_t i = engine::FindArchiveEntry(dir, name);
    // Another entry may carry the same name, but something must be found.
    if (i < 0 || engine::CompareFoldedNames(dir.entries[static_cast<size_t>(i)].Name(), name) != 0) {
      if (name.find('.') != std::string::npos || i < 0) __builtin_trap();
    }
    engine::FindArchiveEntry(dir, name.substr(0, name.find('.')));
  }
  for (const char* probe : {"", ".", "START", "start.isf", "\x83\x41", "ZZZZZZZZZZZZZ"})
    engine::FindArchiveEntry(dir, probe);
  volatile uint8_t keep = sink;
  (void)keep;
  return 0;
}
