// The save/load sheet's reading of the save file: any bytes opened as the
// save file, the slots' directory read as a page reads it, each used slot's
// save time formatted as its thumbnail shows it, in both date styles; the
// same bytes as TRENK2's file (33 entries, 240 x 180 thumbnails) read by its
// image page and its text page.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "games/trenk2/app/profile.h"
#include "games/trenk2/app/save_load_sheet.h"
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

  const engine::SaveLayout trenk2_layout = engine::SaveLayout::Of(trenk2::MakeProfile("trenk2"));
  engine::CSaveFile trenk2_file(trenk2_layout);
  trenk2_file.OpenOn(std::make_unique<engine::MemorySaveBackend>(std::vector<uint8_t>(data, data + size)));
  std::vector<uint32_t> t_offsets(trenk2_layout.entries);
  std::vector<plat::SystemTime> t_times(trenk2_layout.entries);
  std::vector<std::array<uint8_t, 160>> t_infos(trenk2_layout.entries);
  engine::ReadSlotDirectory(&trenk2_file, trenk2_layout, t_offsets, t_times, t_infos);
  for (size_t slot = 0; slot < t_offsets.size(); ++slot) {
    if (t_offsets[slot] != 0 && static_cast<uint64_t>(t_offsets[slot]) + trenk2_layout.InfoAt() > trenk2_file.Length())
      __builtin_trap();
    if (slot >= trenk2_layout.slots && t_offsets[slot] != 0) __builtin_trap();
  }
  trenk2::ReadTextPageDirectory(&trenk2_file, trenk2_layout, t_offsets, t_times, t_infos);
  for (size_t slot = 0; slot < t_offsets.size(); ++slot)
    if (t_offsets[slot] != 0 && static_cast<uint64_t>(t_offsets[slot]) + 176 > trenk2_file.Length()) __builtin_trap();
  return 0;
}
