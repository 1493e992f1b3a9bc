#include "storage/offset_header_file.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace engine {

uint64_t PlaceHeaderRecord(SaveFileBackend& f, const uint32_t* entries, size_t count, uint64_t header_bytes,
                           size_t entry, uint64_t place, uint64_t size, const RecordExtent& extent) {
  const uint64_t end = std::max<uint64_t>(f.Length(), header_bytes);
  // The header itself is never written over.
  if (place < header_bytes || size > UINT64_MAX - place) return end;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t o = entries[i];
    if (i == entry || o == 0) continue;
    // The next record above: the new one must end before it.
    if (o >= place && o - place < size) return end;
    // A record below whose bytes reach the place.
    if (o < place && place - o < extent(i, o)) return end;
  }
  return place;
}

uint64_t FlagSectionBytes(uint32_t count) { return (4 + (static_cast<uint64_t>(count) + 7) / 8 + 3) & ~uint64_t{3}; }

uint64_t SectionExtent(SaveFileBackend& f, uint64_t offset, bool variables) {
  uint8_t b[4];
  if (!f.ReadAt(offset, b, 4)) return 4;
  const uint32_t count = plat::GetLe32(b);
  return variables ? 4 + 4 * static_cast<uint64_t>(count) : FlagSectionBytes(count);
}

}  // namespace engine
