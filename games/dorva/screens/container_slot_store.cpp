/*
 * Serves the save page's slot requests from the container. The directory joins two reads, the
 * block index and the slot list; thumbnails are cut out of a slot's block, and saving or loading
 * goes through the slots object with the script, showing an error box on failure.
 */
#include "games/dorva/screens/container_slot_store.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/byte_order.h"
#include "platform/message_box.h"
#include "platform/platform.h"

namespace dorva {

plat::SystemTime SlotTimeNow() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx && ctx->platform ? ctx->platform->LocalTime() : plat::LocalTimeNow();
}

CContainerSlotStore::CContainerSlotStore(const CSaveContainer& container, engine::ScriptCore& script,
                                         std::function<std::vector<uint8_t>()> thumbnail)
    : slots_(container), script_(script), thumbnail_(std::move(thumbnail)) {}

void CContainerSlotStore::ReadDirectory(std::vector<uint32_t>& offsets, std::vector<plat::SystemTime>& times,
                                        std::vector<std::array<uint8_t, 160>>& infos) {
  // All three lists get full length first, so an unused slot keeps offset 0, a blank time and an
  // empty caption.
  offsets.assign(kContainerSlots, 0);
  times.assign(kContainerSlots, plat::SystemTime{});
  infos.assign(kContainerSlots, std::array<uint8_t, 160>{});
  ContainerIndex index;
  uint64_t length = 0;
  slots_.container().ReadIndex(index, length);
  const std::vector<SlotLine> lines = slots_.ReadSlotList();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].used) continue;
    offsets[i] = index[i];
    times[i] = lines[i].time;
    // At most 159 of the 160 bytes are filled, so the zeroed array always ends the caption with a
    // zero byte.
    std::copy_n(lines[i].caption.begin(), std::min<size_t>(lines[i].caption.size(), 159), infos[i].begin());
  }
}

bool CContainerSlotStore::LoadThumbnail(int32_t slot, uint32_t, std::vector<uint8_t>& dib) {
  dib.clear();
  std::vector<uint8_t> block;
  // The order matters: the size is checked before the header's first field is read from the block.
  // The slot number alone finds the block, so the offset argument is not used.
  if (slot < 0 || slot >= kContainerSlots || slots_.container().ReadBlock(slot, block) != BlockRead::kRead ||
      block.size() < kSlotTablesAt || plat::GetLe32(block.data() + kSlotTimeSize) != 40)
    return false;
  dib.assign(block.begin() + kSlotTimeSize, block.begin() + kSlotTablesAt);
  return true;
}

bool CContainerSlotStore::SaveSlot(int32_t slot) {
  // Without a thumbnail function the slot is saved with an empty pixel list.
  if (slots_.SaveSlot(script_, slot, SlotTimeNow(), thumbnail_ ? thumbnail_() : std::vector<uint8_t>{}))
    return true;
  engine::ShowEngineMessage(engine::Sjis("セーブに失敗しました。"), plat::kBoxIconStop);
  return false;
}

bool CContainerSlotStore::LoadSlot(int32_t slot) {
  if (slots_.LoadSlot(script_, slot) == SlotLoad::kLoaded) return true;
  engine::ShowEngineMessage(engine::Sjis("セーブデータの読み込みに失敗しました。"), plat::kBoxIconStop);
  return false;
}

}  // namespace dorva
