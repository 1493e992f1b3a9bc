/*
 * Fills the caller's three parallel lists from the save file's slot directory: it clears them,
 * then copies in each slot whose time and information can be read.
 */
#include <algorithm>

#include "games/trenk2/app/save_load_sheet.h"
#include "screens/save_slot_store.h"

namespace trenk2 {

void ReadTextPageDirectory(engine::ISaveFile* f, const engine::SaveLayout& layout, std::vector<uint32_t>& offsets,
                           std::vector<plat::SystemTime>& times, std::vector<std::array<uint8_t, 160>>& infos) {
  using engine::SaveLayout;
  std::fill(offsets.begin(), offsets.end(), 0);
  std::fill(times.begin(), times.end(), plat::SystemTime{});
  for (auto& info : infos) info.fill(0);
  if (!f) return;
  const uint64_t length = f->Length();
  if (length < f->HeaderFirstField()) return;
  const size_t n = std::min({offsets.size(), times.size(), infos.size(), static_cast<size_t>(layout.slots)});
  for (uint32_t slot = 0; slot < n; ++slot) {
    const uint32_t at = f->EntryOffset(slot);
    // The sum is taken in 64 bits, so an offset near 0xFFFFFFFF cannot wrap round and pass the
    // length check.
    if (at == 0 || uint64_t{at} + SaveLayout::kTimeSize + SaveLayout::kInfoSize > length) continue;
    uint8_t time[SaveLayout::kTimeSize];
    std::array<uint8_t, 160> info{};
    // Locals take the reads, so a failed one leaves the slot zero in all three lists.
    if (!f->Seek(at) || !f->Read(time, sizeof time) || !f->Read(info.data(), info.size())) continue;
    offsets[slot] = at;
    times[slot] = engine::SaveTimeAt(time);
    infos[slot] = info;
  }
}

}  // namespace trenk2
