// SORBE's save file: any bytes as "SORBE.SAV" and as "VANTIS.SAV" (its
// layout of 30 slots with thumbnails), each through the count readers, the
// flag-range and persistent-range readers, every slot read with three sets
// of store sizes (SORBE's own 1024 flags and 256 variables among them, so a
// file of other sizes is read with the game's), and the writers that place records by the header (a range,
// a slot, the sections) on a copy, the counts and positions taken from the
// bytes themselves.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "games/sorbe/script/save_file.h"
#include "games/vantis/script/script_context.h"
#include "platform/byte_order.h"
#include "script/flag_set.h"
#include "script/variable_set.h"

namespace {

int32_t Word(const uint8_t* data, size_t size, size_t at) {
  return at + 4 <= size ? static_cast<int32_t>(plat::GetLe32(data + at)) : 0;
}

// Writes grow the bytes in memory: a record placed far out stays bounded.
constexpr uint64_t kMaxLength = 1u << 22;

void RunLayout(const uint8_t* data, size_t size, const sorbe::OffsetFileLayout& l) {
  const std::vector<uint8_t> bytes(data, data + size);
  engine::MemorySaveBackend f(bytes);
  engine::CFlagSet flags(256);
  engine::CVariableSet variables(64);
  sorbe::ReadSavedCount(f, false, l);
  sorbe::ReadSavedCount(f, true, l);
  sorbe::LoadFlagRange(&f, flags, Word(data, size, 0) & 0x3FF, Word(data, size, 4) & 0x3FF, l);
  for (uint8_t kind = 0; kind < 3; ++kind)
    sorbe::PersistentRange(f, false, kind, Word(data, size, 8), Word(data, size, 12), Word(data, size, 16),
                           Word(data, size, 20), flags, variables, l);
  sorbe::SlotRecord record;
  for (int32_t slot = -1; slot <= l.slots; ++slot) {
    sorbe::ReadSlot(f, slot, 32, 64, record, l);
    sorbe::ReadSlot(f, slot, 128, 256, record, l);
    sorbe::ReadSlot(f, slot, 256, 2048, record, l);
  }
  // The writers, each on its own copy.
  const uint64_t slot_size = l.SlotSize(32, 64);
  if (size + slot_size + 4096 > kMaxLength) return;
  {
    engine::MemorySaveBackend w(bytes);
    sorbe::PersistentRange(w, true, 0, Word(data, size, 8), Word(data, size, 12), Word(data, size, 16),
                           Word(data, size, 20), flags, variables, l);
    sorbe::PersistentRange(w, true, 1, Word(data, size, 8), Word(data, size, 12), Word(data, size, 16),
                           Word(data, size, 20), flags, variables, l);
  }
  {
    engine::MemorySaveBackend w(bytes);
    sorbe::SaveFlagRange(w, slot_size, flags, 0, Word(data, size, 24) & 0x3FF, l);
  }
  {
    engine::MemorySaveBackend w(bytes);
    sorbe::SlotRecord r;
    r.flags.assign(32, 0xA5);
    r.variables.assign(64, 7);
    sorbe::WriteSlot(w, static_cast<int32_t>(static_cast<uint32_t>(Word(data, size, 28)) % static_cast<uint32_t>(l.slots)), r, l);
    // At its place among the layout's slots or at the file's end, nowhere further.
    const uint64_t places = l.SectionsPlace(slot_size);
    if (w.bytes.size() > (size > places ? size : places) + slot_size) __builtin_trap();
  }
  {
    engine::MemorySaveBackend w(bytes);
    sorbe::ReserveSections(w, slot_size, 256, 64, l);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  RunLayout(data, size, sorbe::SorbeSaveLayout());
  RunLayout(data, size, vantis::VantisSaveLayout());
  return 0;
}
