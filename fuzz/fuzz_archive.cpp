// Data archives: any bytes parsed as an archive directory, with the older
// headerless form and again with the packed one, every entry looked up again
// by its whole name and by its stem, and read within the data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "storage/archive_format.h"

namespace {

uint8_t Check(const uint8_t* data, size_t size, engine::ArchiveForm headerless) {
  engine::MemoryByteSource src(data, size);
  engine::ArchiveDirectory dir;
  if (!engine::ParseArchiveDirectory(src, dir, headerless)) {
    if (!dir.entries.empty()) __builtin_trap();
    return 0;
  }
  // Only the packed form's rules take directories without entries.
  if (dir.entries.empty() && headerless != engine::kArchivePacked) __builtin_trap();
  if (dir.form != engine::kArchiveSm2 && dir.form != headerless) __builtin_trap();
  uint8_t sink = 0;
  uint64_t last_end = 0;
  for (const engine::ArchiveEntry& e : dir.entries) {
    if (static_cast<uint64_t>(e.offset) + e.size > size) __builtin_trap();
    // The headerless forms' entries follow each other.
    if (dir.form != engine::kArchiveSm2 && e.offset < last_end) __builtin_trap();
    last_end = static_cast<uint64_t>(e.offset) + e.size;
    if (e.size) sink ^= data[e.offset] ^ data[e.offset + e.size - 1];
    std::string name(e.Name());
    int32_t i = engine::FindArchiveEntry(dir, name);
    // Another entry may carry the same name, but something must be found.
    if (i < 0 || engine::CompareFoldedNames(dir.entries[static_cast<size_t>(i)].Name(), name) != 0) {
      if (name.find('.') != std::string::npos || i < 0) __builtin_trap();
    }
    engine::FindArchiveEntry(dir, name.substr(0, name.find('.')));
  }
  // The packed form's last entry runs to the end of the file.
  if (dir.form == engine::kArchivePacked && !dir.entries.empty() && last_end != size) __builtin_trap();
  for (const char* probe : {"", ".", "START", "start.isf", "\x83\x41", "ZZZZZZZZZZZZZ"})
    engine::FindArchiveEntry(dir, probe);
  return sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  volatile uint8_t keep = Check(data, size, engine::kArchiveOlder) ^ Check(data, size, engine::kArchivePacked);
  (void)keep;
  return 0;
}
