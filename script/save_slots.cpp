// The save slots and the persistent records of the script context: one
// record writer and one record reader for every caller. A slot record:
//   0     16   the save time (year, month, day of week, day, hour, minute,
//              second, milliseconds: u16 each)
//   16    40   bitmap header: 40, width, -height (top row first), 1 plane,
//              24 bits, no compression, the rest 0
//   56    w*h*3 the thumbnail (blue, green, red)
//   ...   160  the save information (title, text)
//   ...        the flags, the variables, the layout's tail (KOLVEN: 48
//              reserved zero bytes; the program writes and reads it)
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/byte_order.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "script/script_core.h"
#include "script/slot_times.h"

namespace engine {

namespace {

using plat::GetLe16;

void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v) { plat::PutLe16(&b[at], v); }
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { plat::PutLe32(&b[at], v); }

plat::SystemTime TimeFrom(const uint8_t b[SaveLayout::kTimeSize]) {
  plat::SystemTime t;
  t.year = GetLe16(b);
  t.month = GetLe16(b + 2);
  t.day_of_week = GetLe16(b + 4);
  t.day = GetLe16(b + 6);
  t.hour = GetLe16(b + 8);
  t.minute = GetLe16(b + 10);
  t.second = GetLe16(b + 12);
  t.milliseconds = GetLe16(b + 14);
  return t;
}

plat::SystemTime Now() {
  EngineContext* ctx = EngineContext::Current();
  return ctx && ctx->platform ? ctx->platform->LocalTime() : plat::LocalTimeNow();
}

void ShowError(const char* utf8) { ShowEngineMessage(Sjis(utf8), plat::kBoxIconStop); }

}  // namespace

SaveLayout ScriptCore::SaveFileLayout() {
  EngineContext* ctx = EngineContext::Current();
  return ctx ? SaveLayout::Of(ctx->profile) : SaveLayout{};
}

bool ScriptCore::IsSaveSlotUsed(int32_t slot) {
  return m_links.save && slot >= 0 && static_cast<uint32_t>(slot) < SaveFileLayout().slots &&
         m_links.save->EntryOffset(static_cast<uint32_t>(slot)) != 0;
}

uint64_t ScriptCore::PlaceSaveRecord(uint32_t entry, uint64_t size) {
  ISaveFile& f = *m_links.save;
  const uint64_t at = f.PlaceRecord(entry, size);
  const SaveLayout l = SaveFileLayout();
  if (!l.persistent_after_slots || (entry != l.FlagRecordEntry() && entry != l.VariableRecordEntry())) return at;
  // A record already there keeps the save file's own rule.
  const uint64_t length = f.Length();
  const uint64_t own = f.EntryOffset(entry);
  if (own >= l.RecordsStart() && own <= length) return at;
  // A first record goes after the room of all the slots, while the file
  // ends before it: nothing can lie there. A file reaching that far (a
  // slot moved to the end when the stores grew) takes it at its end.
  const uint64_t slot = l.SlotSize(static_cast<uint64_t>(m_flags->m_byteCount),
                                   static_cast<uint64_t>(m_variables->m_count));
  const uint64_t after_slots = l.RecordsStart() + uint64_t{l.slots} * slot;
  return length <= after_slots ? after_slots : at;
}

bool ScriptCore::WriteSaveRecord(uint32_t entry, const std::vector<uint8_t>& bytes) {
  ISaveFile* f = m_links.save;
  if (!f) return false;
  const uint64_t at = PlaceSaveRecord(entry, bytes.size());
  return f->Seek(at) && f->Write(bytes.data(), bytes.size()) && f->CommitRecord(entry, at, bytes.size());
}

bool ScriptCore::SaveToSlot(int32_t slot, int32_t layer) {
  const SaveLayout l = SaveFileLayout();
  if (slot < 0 || static_cast<uint32_t>(slot) >= l.slots) return false;
  MemoryStoreFile stores;
  m_flags->Save(stores);
  const size_t flag_bytes = stores.bytes().size();
  m_variables->Save(stores);
  const size_t store_bytes = stores.bytes().size();
  std::vector<uint8_t> record(l.SlotSize(flag_bytes, (store_bytes - flag_bytes) / 4), 0);

  const plat::SystemTime t = Now();
  const uint16_t time[] = {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
  for (size_t i = 0; i < 8; ++i) PutU16(record, 2 * i, time[i]);
  const size_t bmp = l.BitmapHeaderAt();
  PutU32(record, bmp, SaveLayout::kBitmapHeaderSize);
  PutU32(record, bmp + 4, static_cast<uint32_t>(l.thumb_width));
  PutU32(record, bmp + 8, static_cast<uint32_t>(-l.thumb_height));
  PutU16(record, bmp + 12, 1);
  PutU16(record, bmp + 14, 24);
  // Without a picture from the layers the thumbnail stays black.
  uint8_t* pixels = record.data() + l.ThumbnailAt();
  if (!m_links.layers || !m_links.layers->MakeThumbnail(layer, l.thumb_width, l.thumb_height, pixels))
    std::memset(pixels, 0, l.ThumbnailBytes());
  GetSaveInfo(record.data() + l.InfoAt());
  std::memcpy(record.data() + l.FlagsAt(), stores.bytes().data(), store_bytes);
  WriteSlotTail(record.data() + l.FlagsAt() + store_bytes, l.slot_tail);

  if (!WriteSaveRecord(static_cast<uint32_t>(slot), record)) {
    ShowError("セーブに失敗しました。");
    return false;
  }
  return true;
}

bool ScriptCore::LoadFromSlot(int32_t slot) { return ReadSlotState(slot) && LoadScenario("LOAD"); }

bool ScriptCore::ReadSlotState(int32_t slot) {
  const SaveLayout l = SaveFileLayout();
  if (!IsSaveSlotUsed(slot)) {
    ShowError("セーブデータがありません。");
    return false;
  }
  m_cancelWait = 0;
  ISaveFile& f = *m_links.save;
  // The whole rest of the record is read before anything is applied.
  const uint64_t flag_bytes = static_cast<uint64_t>(m_flags->m_byteCount);
  const uint64_t values = static_cast<uint64_t>(m_variables->m_count);
  std::vector<uint8_t> rest(static_cast<size_t>(l.SlotSize(flag_bytes, values) - l.InfoAt()));
  const uint64_t at = f.EntryOffset(static_cast<uint32_t>(slot)) + static_cast<uint64_t>(l.InfoAt());
  const bool read = f.Seek(at) && f.Read(rest.data(), rest.size());
  if (read) {
    SetSaveInfo(rest.data());
    MemoryStoreFile stores(std::vector<uint8_t>(rest.begin() + kSaveInfoSize, rest.end()));
    m_flags->Load(stores);
    m_variables->Load(stores);
    ReadSlotTail(rest.data() + (rest.size() - l.slot_tail), l.slot_tail);
  }
  // The option values apply whether the slot could be read or not, unless
  // the program keeps them for a record it read whole.
  const EngineContext* ctx = EngineContext::Current();
  if (read || !ctx || ctx->profile.options_after_failed_load) ApplyOptionValuesToVariables();
  if (!read) {
    ShowError("セーブデータの読み込みに失敗しました。");
    return false;
  }
  return true;
}

int32_t ScriptCore::FindNewestSlot() {
  int32_t newest = -1;
  plat::SystemTime best;
  for (uint32_t slot = 0; slot < SaveFileLayout().NormalSlots(); ++slot) {
    plat::SystemTime t;
    if (!IsSaveSlotUsed(static_cast<int32_t>(slot)) || !ReadSlotTime(static_cast<int32_t>(slot), t)) continue;
    if (newest < 0 || SavedLaterToTheSecond(t, best)) {
      newest = static_cast<int32_t>(slot);
      best = t;
    }
  }
  return newest;
}

bool ScriptCore::ReadSlotTime(int32_t slot, plat::SystemTime& out) {
  out = plat::SystemTime{};
  if (slot == -1) {
    out = Now();
    return true;
  }
  if (!IsSaveSlotUsed(slot)) return false;
  uint8_t b[SaveLayout::kTimeSize];
  ISaveFile& f = *m_links.save;
  if (!f.Seek(f.EntryOffset(static_cast<uint32_t>(slot))) || !f.Read(b, sizeof b)) return false;
  out = TimeFrom(b);
  return true;
}

bool ScriptCore::ReadSlotInfo(int32_t slot, uint8_t out[kSaveInfoSize]) {
  if (slot == -1) {
    GetSaveInfo(out);
    return true;
  }
  const SaveLayout l = SaveFileLayout();
  ISaveFile* f = m_links.save;
  // The entry after the slots (the persistent flag record) is read the
  // same way: the scenario's save menus may ask for it.
  if (!f || slot < 0 || static_cast<uint32_t>(slot) > l.slots) return false;
  const uint32_t record = f->EntryOffset(static_cast<uint32_t>(slot));
  if (record == 0) return false;
  std::vector<uint8_t> info(kSaveInfoSize);
  if (!f->Seek(static_cast<uint64_t>(record) + l.InfoAt()) || !f->Read(info.data(), info.size())) return false;
  std::memcpy(out, info.data(), kSaveInfoSize);
  return true;
}

uint64_t ScriptCore::GetSlotOffset(int32_t slot, int32_t part) {
  const SaveLayout l = SaveFileLayout();
  ISaveFile* f = m_links.save;
  if (!f || slot < 0 || static_cast<uint32_t>(slot) > l.slots) return 0;
  const uint64_t record = f->EntryOffset(static_cast<uint32_t>(slot));
  if (record == 0) return 0;
  switch (part) {
    case 1:
    case 2: return record;
    case 3: return record + l.InfoAt();
    case 4: return record + l.BitmapHeaderAt();
    case 6: return record + l.FlagsAt();
    case 7: return record + l.FlagsAt() + static_cast<uint64_t>(m_flags->m_byteCount);
    default: return 0;
  }
}

bool ScriptCore::ReadSlotThumbnail(int32_t slot) {
  const SaveLayout l = SaveFileLayout();
  if (slot < 0 || static_cast<uint32_t>(slot) >= l.slots) return false;
  const size_t pixels = static_cast<size_t>(l.thumb_width) * static_cast<size_t>(l.thumb_height);
  if (m_saveThumbnails.size() != pixels * 4 * l.slots) m_saveThumbnails.assign(pixels * 4 * l.slots, 0);
  uint8_t* out = m_saveThumbnails.data() + pixels * 4 * static_cast<size_t>(slot);
  std::vector<uint8_t> bgr(l.ThumbnailBytes());
  const bool read = IsSaveSlotUsed(slot) && m_links.save->Seek(GetSlotOffset(slot, 1) + l.ThumbnailAt()) &&
                    m_links.save->Read(bgr.data(), bgr.size());
  if (!read) std::fill(bgr.begin(), bgr.end(), 0);
  for (size_t i = 0; i < pixels; ++i) {
    out[4 * i] = bgr[3 * i];
    out[4 * i + 1] = bgr[3 * i + 1];
    out[4 * i + 2] = bgr[3 * i + 2];
    out[4 * i + 3] = 0;
  }
  return read;
}

bool ScriptCore::ReadAllSaveThumbnails() {
  const uint32_t slots = SaveFileLayout().slots;
  for (uint32_t slot = 0; slot < slots; ++slot) ReadSlotThumbnail(static_cast<int32_t>(slot));
  return !m_saveThumbnails.empty() || slots == 0;
}

bool ScriptCore::SaveSystemData() {
  if (!m_globalFlagsReady || !m_links.save) return false;
  MemoryStoreFile bytes;
  m_globalFlags->Save(bytes);
  return WriteSaveRecord(SaveFileLayout().SecondFlagSetEntry(), bytes.bytes());
}

bool ScriptCore::LoadGlobalFlags() {
  ISaveFile* f = m_links.save;
  if (!f) return false;
  const uint32_t at = f->EntryOffset(SaveFileLayout().SecondFlagSetEntry());
  return at != 0 && f->Seek(at) && m_globalFlags->Load(*f);
}

uint64_t ScriptCore::PersistentFlagRoom(uint32_t count) const {
  const uint64_t bytes = (uint64_t{count} + 7) / 8;
  return bytes + 4 + (bytes % 4 ? 4 - bytes % 4 : 0);
}

uint32_t ScriptCore::ReadRecordCount(uint32_t entry) {
  ISaveFile* f = m_links.save;
  uint32_t n = 0;
  if (!f) return 0;
  const uint32_t at = f->EntryOffset(entry);
  return at != 0 && f->Seek(at) && ReadU32(*f, n) ? n : 0;
}

void ScriptCore::ReadPersistentCounts() {
  const SaveLayout l = SaveFileLayout();
  m_persistentFlagCount = ReadRecordCount(l.FlagRecordEntry());
  m_persistentVariableCount = ReadRecordCount(l.VariableRecordEntry());
}

}  // namespace engine
