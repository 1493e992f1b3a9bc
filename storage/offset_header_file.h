// The placement rule of the save files that start with a header of 32-bit
// record offsets (0: no record), as SORBE's family writes them: a record
// goes to its own place when it reaches no other record (none the header
// points to starts inside it, no record below runs into it), else to the
// file's end; never into the header. Each writer of such a file (the
// script's sections and slots, the save sheet's slots) places by this rule.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "storage/save_file.h"

namespace engine {

// How far the record of header entry `entry` at `offset` reaches.
using RecordExtent = std::function<uint64_t(size_t entry, uint64_t offset)>;

// Where a record of `size` bytes for entry `entry` goes, the header being
// `count` offsets in `header_bytes` bytes.
uint64_t PlaceHeaderRecord(SaveFileBackend& f, const uint32_t* entries, size_t count, uint64_t header_bytes,
                           size_t entry, uint64_t place, uint64_t size, const RecordExtent& extent);

// The extents of the two persistent sections of these files: a u32 count,
// then the flags packed eight to a byte brought up to a multiple of 4 (the
// flag section), or the 32-bit values (the variable section). 4 when the
// count cannot be read.
uint64_t FlagSectionBytes(uint32_t count);
uint64_t SectionExtent(SaveFileBackend& f, uint64_t offset, bool variables);

}  // namespace engine
