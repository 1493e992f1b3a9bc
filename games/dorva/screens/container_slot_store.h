// The image save/load page's slots in DORVA's save container: the directory
// from the slot list (each used slot's block offset, its time and its
// caption as the information text), the thumbnail from the block, and the
// save and load of one slot through the container's slots with the
// program's messages.
#pragma once
#include <functional>
#include <vector>

#include "games/dorva/script/container_slots.h"
#include "screens/save_slot_store.h"

namespace dorva {

class CContainerSlotStore final : public engine::ISaveSlotStore {
 public:
  // `thumbnail` gives the visible screen's 160 x 120 pixels (empty: none).
  CContainerSlotStore(const CSaveContainer& container, engine::ScriptCore& script,
                      std::function<std::vector<uint8_t>()> thumbnail);

  uint32_t SlotCount() const override { return kContainerSlots; }
  int32_t ThumbnailWidth() const override { return kSlotThumbWidth; }
  int32_t ThumbnailHeight() const override { return kSlotThumbHeight; }
  void ReadDirectory(std::vector<uint32_t>& offsets, std::vector<plat::SystemTime>& times,
                     std::vector<std::array<uint8_t, 160>>& infos) override;
  // The block's 40-byte header and pixels; false for a block without one.
  bool LoadThumbnail(int32_t slot, uint32_t offset, std::vector<uint8_t>& dib) override;
  // "セーブに失敗しました。" when it fails.
  bool SaveSlot(int32_t slot) override;
  // "セーブデータの読み込みに失敗しました。" when it fails (nothing applied).
  bool LoadSlot(int32_t slot) override;
  bool IsSlotUsed(int32_t slot) override { return slots_.IsSlotUsed(slot); }
  int32_t FindNewestSlot() override { return slots_.FindNewestSlot(); }

  const CContainerSlots& slots() const { return slots_; }

 private:
  CContainerSlots slots_;
  engine::ScriptCore& script_;
  std::function<std::vector<uint8_t>()> thumbnail_;
};

// The local time now: the platform's (headless: its virtual clock).
plat::SystemTime SlotTimeNow();

}  // namespace dorva
