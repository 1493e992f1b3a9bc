// The save/load sheet's reading of the save file: any bytes opened as the
// save file, the slots' directory read as a page reads it, each used slot's
// save time formatted as its thumbnail shows it, in both date styles.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "screens/save_load_sheet.h"
#include "storage/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  engine::CSaveFile file;
  file.OpenOn(std::make_unique<engine::MemorySaveBackend>(std::vector<uint8_t>(data, data + size)));
  const engine::SaveLayout layout;
  std::vector<uint32_t> offsets(layout.entries);
  std::vector<plat::SystemTime> times(layout.entries);
  std::vector<std::array<uint8_t, 160>> infos(layout.entries);
  engine::ReadSlotDirectory(&file, layout, offsets, times, infos);
  for (size_t slot = 0; slot < offsets.size(); ++slot) {
    if (offsets[slot] == 0) continue;
    // A used slot's picture lies in the file.
    if (static_cast<uint64_t>(offsets[slot]) + layout.InfoAt() > file.Length()) __builtin_trap();
    for (uint32_t language = 0; language < 2; ++language)
      if (engine::CPPSaveLoadImg::FormatSaveTime(times[slot], language).empty()) __builtin_trap();
  }
  for (size_t slot = layout.slots; slot < offsets.size(); ++slot)
    if (offsets[slot] != 0) __builtin_trap();
  return 0;
}
