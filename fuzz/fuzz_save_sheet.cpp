// The save/load sheet's reading of the save file: any bytes opened as the
// save file, the slots' directory read as a page reads it, each used slot's
// save time formatted as its thumbnail shows it, in both date styles; the
// same bytes as TRENK2's file (33 entries, 240 x 180 thumbnails) read by its
// image page and its text page. Then the same bytes as VANTIS's file through
// the layout store, as they stand and laid over a file of two whole slots:
// the directory, every used slot's thumbnail and record read, and a slot
// saved and read back.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "games/trenk2/app/profile.h"
#include "games/trenk2/app/save_load_sheet.h"
#include "games/vantis/sheets/data_sheet.h"
#include "screens/save_load_sheet.h"
#include "screens/save_slot_store.h"
#include "storage/save_file.h"

namespace {

// Records of VANTIS's default counts (1024 flags, 256 variables, six places).
constexpr size_t kBody = 1024 / 8 + 4 * 256 + 48;

class FuzzState final : public engine::ISlotStateSource {
 public:
  plat::SystemTime Now() override { return {2001, 2, 5, 3, 4, 5, 6, 7}; }
  std::array<uint8_t, 160> Info() override { return {'t'}; }
  std::vector<uint8_t> ThumbnailPixels() override { return std::vector<uint8_t>(160 * 120 * 3, 0x5A); }
  std::vector<uint8_t> Body() override { return std::vector<uint8_t>(kBody, 0xA5); }
  size_t BodySize() override { return kBody; }
  void Apply(const std::array<uint8_t, 160>&, const std::vector<uint8_t>& body) override {
    if (body.size() != kBody) __builtin_trap();
    applied = body;
  }
  void SaveFailed() override {}
  void LoadFailed() override {}
  std::vector<uint8_t> applied;
};

// Every open reaches the same bytes.
class SharedBackend final : public engine::SaveFileBackend {
 public:
  explicit SharedBackend(engine::MemorySaveBackend& b) : b_(b) {}
  bool ReadAt(uint64_t at, void* out, size_t n) override { return b_.ReadAt(at, out, n); }
  bool WriteAt(uint64_t at, const void* data, size_t n) override { return b_.WriteAt(at, data, n); }
  uint64_t Length() override { return b_.Length(); }
  bool Flush() override { return b_.Flush(); }

 private:
  engine::MemorySaveBackend& b_;
};

void VantisStore(std::vector<uint8_t> bytes, int32_t save_slot) {
  engine::MemorySaveBackend file(std::move(bytes));
  FuzzState state;
  const engine::SlotFileLayout layout = vantis::VantisSlotLayout();
  engine::CLayoutSlotStore store([&file](engine::SaveFileOpen) { return std::make_unique<SharedBackend>(file); },
                                 layout, state);
  std::vector<uint32_t> offsets;
  std::vector<plat::SystemTime> times;
  std::vector<std::array<uint8_t, 160>> infos;
  store.ReadDirectory(offsets, times, infos);
  if (offsets.size() != layout.slots) __builtin_trap();
  for (uint32_t slot = 0; slot < layout.slots; ++slot) {
    if (offsets[slot] == 0) continue;
    if (static_cast<uint64_t>(offsets[slot]) + layout.ThumbnailDibBytes() > file.Length()) __builtin_trap();
    std::vector<uint8_t> dib;
    if (store.LoadThumbnail(static_cast<int32_t>(slot), offsets[slot], dib) && dib.size() != layout.ThumbnailDibBytes())
      __builtin_trap();
    store.LoadSlot(static_cast<int32_t>(slot));
  }
  const uint64_t length = file.Length();
  if (store.SaveSlot(save_slot)) {
    // A saved slot reads back whole, and the file only grew by its record.
    if (file.Length() > length + store.RecordSize()) __builtin_trap();
    state.applied.clear();
    if (!store.LoadSlot(save_slot) || state.applied != state.Body()) __builtin_trap();
  }
}

}  // namespace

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
  const std::vector<uint8_t> raw(data, data + size);
  const int32_t save_slot = size > 0 ? data[size - 1] % 31 : 0;
  VantisStore(raw, save_slot);
  // Laid over a file of the header and two slots of zeros.
  std::vector<uint8_t> laid(128 + 2 * (16 + 57640 + 160 + kBody), 0);
  std::copy_n(raw.begin(), std::min(raw.size(), laid.size()), laid.begin());
  VantisStore(std::move(laid), save_slot % 2);
  return 0;
}
