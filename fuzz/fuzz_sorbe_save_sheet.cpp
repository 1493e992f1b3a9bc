// SORBE's save sheet over any bytes as "SORBE.SAV": the directory a page
// reads (with the record size of SORBE's stores), every slot's information
// line, and the load's reading of each slot with two sets of store sizes. A
// used slot's record lies in the file, a line is at most its 160 bytes
// between two spaces, and a slot read whole is a record within the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "games/sorbe/screens/data_sheet.h"
#include "games/sorbe/script/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  engine::MemorySaveBackend f(std::vector<uint8_t>(data, data + size));
  sorbe::SaveDirectory d;
  const uint64_t record_size = sorbe::SlotSize(128, 256);
  if (!sorbe::ReadSaveDirectory(&f, record_size, d)) __builtin_trap();
  for (int32_t slot = -1; slot <= sorbe::kSaveSlots; ++slot) {
    if (sorbe::SlotInfoText(d, slot).size() > sorbe::kSlotInfoSize + 2) __builtin_trap();
    if (slot < 0 || slot >= sorbe::kSaveSlots) continue;
    const uint64_t at = d.header.entries[static_cast<size_t>(slot)];
    if (at != 0 && at + record_size > size) __builtin_trap();
  }
  sorbe::SlotRecord record;
  sorbe::SaveHeader header;
  header.Read(f);
  for (int32_t slot = -1; slot <= sorbe::kSaveSlots; ++slot) {
    for (const auto& [flag_bytes, variables] : {std::pair<size_t, size_t>{32, 64}, {256, 2048}}) {
      if (!sorbe::ReadSlot(f, slot, flag_bytes, variables, record)) continue;
      const uint64_t at = header.entries[static_cast<size_t>(slot)];
      if (at == 0 || at + sorbe::SlotSize(flag_bytes, variables) > size) __builtin_trap();
      if (record.flags.size() != flag_bytes || record.variables.size() != variables) __builtin_trap();
    }
  }
  return 0;
}
