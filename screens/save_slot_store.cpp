/*
 * Reads and writes save slots for the save and load pages in two ways. CLayoutSlotStore works on
 * the file itself: a table of 32-bit offsets at the start leads to records that hold time, bitmap
 * header, pixels, information and body, and an ISlotStateSource supplies or receives the game's
 * state. CDirectorySlotStore reads its directory and pictures from an already open ISaveFile and
 * leaves saving and loading to the script. In both, an offset of 0 marks a free slot.
 */
#include "screens/save_slot_store.h"

#include <algorithm>

#include "engine/engine_context.h"
#include "platform/byte_order.h"
#include "screens/save_load_sheet.h"
#include "script/script_core.h"
#include "script/slot_times.h"
#include "storage/offset_header_file.h"

namespace engine {

namespace {

// Lowest byte first: 0x12345678 is stored as 78 56 34 12.
void PutLe32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The header's offsets; false when the file is shorter than the header.
bool ReadHeader(SaveFileBackend& f, const SlotFileLayout& l, std::vector<uint32_t>& entries) {
  std::vector<uint8_t> b(l.HeaderBytes());
  // The entries are sized and zeroed before the file is checked, so after a failure they read as
  // free slots.
  entries.assign(l.header_entries, 0);
  if (f.Length() < b.size() || !f.ReadAt(0, b.data(), b.size())) return false;
  for (uint32_t i = 0; i < l.header_entries; ++i) entries[i] = plat::GetLe32(&b[4 * i]);
  return true;
}

}  // namespace

// Writes 16 bytes: eight 16-bit fields, low byte first, with the weekday between month and day.
// 500 milliseconds (0x01F4) end up as F4 01 in bytes 14 and 15.
void PutSaveTime(uint8_t* out, const plat::SystemTime& t) {
  const uint16_t f[8] = {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
  for (size_t i = 0; i < 8; ++i) {
    out[2 * i] = static_cast<uint8_t>(f[i]);
    out[2 * i + 1] = static_cast<uint8_t>(f[i] >> 8);
  }
}

// Reads the fields in the order PutSaveTime writes them. Values are not range-checked here, so
// code that uses one as an index must do so itself.
plat::SystemTime SaveTimeAt(const uint8_t* b) {
  plat::SystemTime t;
  uint16_t* f[] = {&t.year, &t.month, &t.day_of_week, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds};
  for (size_t i = 0; i < 8; ++i) *f[i] = plat::GetLe16(b + 2 * i);
  return t;
}

std::array<uint8_t, SaveLayout::kBitmapHeaderSize> ThumbnailBitmapHeader(int32_t width, int32_t height) {
  std::array<uint8_t, SaveLayout::kBitmapHeaderSize> h{};
  PutLe32(&h[0], SaveLayout::kBitmapHeaderSize);
  PutLe32(&h[4], static_cast<uint32_t>(width));
  // A negative height marks a bitmap stored top row first; a height of 120 is written as
  // 0xFFFFFF88.
  PutLe32(&h[8], static_cast<uint32_t>(-height));
  h[12] = 1;   // planes
  h[14] = 24;  // bits a pixel; no compression, the rest 0
  return h;
}

// No file stays open between calls: each operation opens its own through open_ and drops it on
// return. An empty opener is handled like a file that cannot be opened.
CLayoutSlotStore::CLayoutSlotStore(Opener open, SlotFileLayout layout, ISlotStateSource& source)
    : open_(std::move(open)), layout_(layout), source_(source) {}

void CLayoutSlotStore::ReadDirectory(std::vector<uint32_t>& offsets, std::vector<plat::SystemTime>& times,
                                     std::vector<std::array<uint8_t, 160>>& infos) {
  offsets.assign(layout_.slots, 0);
  times.assign(layout_.slots, plat::SystemTime{});
  infos.assign(layout_.slots, {});
  std::unique_ptr<SaveFileBackend> f = open_ ? open_(SaveFileOpen::kRead) : nullptr;
  std::vector<uint32_t> header;
  if (!f || !ReadHeader(*f, layout_, header)) return;
  const uint64_t length = f->Length();
  for (uint32_t slot = 0; slot < layout_.slots; ++slot) {
    // This needs a header with at least as many entries as there are slots; further entries belong
    // to other sections.
    const uint32_t at = header[slot];
    // A slot is shown only when its picture lies in the file.
    if (at == 0 || static_cast<uint64_t>(at) + layout_.ThumbnailDibBytes() > length) continue;
    uint8_t time[SaveLayout::kTimeSize];
    // The offset is stored only after the time was read, so a slot with an unreadable time stays
    // free.
    if (!f->ReadAt(at, time, sizeof time)) continue;
    offsets[slot] = at;
    times[slot] = SaveTimeAt(time);
    // An information text cut by the file's end reads as far as it goes.
    const uint64_t info_at = static_cast<uint64_t>(at) + layout_.InfoAt();
    if (info_at < length) {
      // If only 100 bytes remain before the end of the file, 100 are read and the rest of the text
      // stays zero.
      const size_t n = static_cast<size_t>(std::min<uint64_t>(SaveLayout::kInfoSize, length - info_at));
      f->ReadAt(info_at, infos[slot].data(), n);
    }
  }
}

bool CLayoutSlotStore::LoadThumbnail(int32_t, uint32_t offset, std::vector<uint8_t>& dib) {
  dib.clear();
  std::unique_ptr<SaveFileBackend> f = open_ ? open_(SaveFileOpen::kRead) : nullptr;
  if (!f || offset == 0) return false;
  std::vector<uint8_t> b(layout_.ThumbnailDibBytes());
  // The picture starts right after the time stamp. It is read into a local buffer, so a failed
  // read leaves dib empty rather than partly filled.
  if (!f->ReadAt(static_cast<uint64_t>(offset) + SaveLayout::kTimeSize, b.data(), b.size())) return false;
  dib = std::move(b);
  return true;
}

// Builds the whole record in memory, finds a place for it, writes it and only then points the
// header entry at it. Each failure is reported through SaveFailed before false is returned.
bool CLayoutSlotStore::SaveSlot(int32_t slot) {
  std::unique_ptr<SaveFileBackend> f = open_ ? open_(SaveFileOpen::kReadWrite) : nullptr;
  std::vector<uint32_t> header;
  if (slot < 0 || static_cast<uint32_t>(slot) >= layout_.slots || !f || !ReadHeader(*f, layout_, header)) {
    source_.SaveFailed();
    return false;
  }
  const uint64_t size = RecordSize();
  // Each slot has a fixed place of its own: with a 400-byte header and 1000-byte records, slot 3
  // starts at 3400.
  const uint64_t own_place = layout_.HeaderBytes() + static_cast<uint64_t>(slot) * size;
  // Under this rule a slot may start at the file's end but not past it. With the numbers above and
  // a file of 1400 bytes, slot 1 (1400) is accepted and slot 2 (2400) is refused.
  if (layout_.refuse_beyond_file && (4 * static_cast<uint64_t>(slot) > f->Length() || own_place > f->Length())) {
    source_.SaveFailed();
    return false;
  }
  std::vector<uint8_t> record(static_cast<size_t>(size), 0);
  PutSaveTime(record.data(), source_.Now());
  const auto bmi = ThumbnailBitmapHeader(layout_.thumb_width, layout_.thumb_height);
  std::copy(bmi.begin(), bmi.end(), record.begin() + SaveLayout::kTimeSize);
  std::vector<uint8_t> pixels = source_.ThumbnailPixels();
  // The source may give too few or too many bytes; padding or cutting to the exact size keeps the
  // copy inside the pixel area.
  pixels.resize(layout_.ThumbnailDibBytes() - SaveLayout::kBitmapHeaderSize, 0);
  std::copy(pixels.begin(), pixels.end(), record.begin() + SaveLayout::kTimeSize + SaveLayout::kBitmapHeaderSize);
  const auto info = source_.Info();
  std::copy(info.begin(), info.end(), record.begin() + layout_.InfoAt());
  std::vector<uint8_t> body = source_.Body();
  // The body fills the rest of the record, again padded with zeros or cut, so records of all slots
  // have the same size.
  body.resize(static_cast<size_t>(size - layout_.BodyAt()), 0);
  std::copy(body.begin(), body.end(), record.begin() + layout_.BodyAt());
  // The own place while the record reaches no other record (one above, or
  // one below running into it); else the file's end. The entries after the
  // slots are the persistent flag and variable sections.
  auto extent = [&](size_t e, uint64_t o) -> uint64_t {
    // Slot records share one size, so only the sections after them have to be measured in the
    // file.
    if (e < layout_.slots) return size;
    return SectionExtent(*f, o, e != layout_.slots);
  };
  const uint64_t at = PlaceHeaderRecord(*f, header.data(), header.size(), layout_.HeaderBytes(), static_cast<size_t>(slot),
                                        own_place, size, extent);
  uint8_t entry[4];
  PutLe32(entry, static_cast<uint32_t>(at));
  // Offsets are 32 bits wide, so a record ending beyond that range is refused before anything is
  // written. The record is flushed before the entry is written; if its write fails, the header
  // still holds the old offset.
  if (at + size > UINT32_MAX || !f->WriteAt(at, record.data(), record.size()) || !f->Flush() ||
      !f->WriteAt(4 * static_cast<uint64_t>(slot), entry, 4) || !f->Flush()) {
    source_.SaveFailed();
    return false;
  }
  return true;
}

// Goes through ReadDirectory, so a slot whose picture does not lie in the file counts as unused
// even with an offset in the header.
bool CLayoutSlotStore::IsSlotUsed(int32_t slot) {
  std::vector<uint32_t> offsets;
  std::vector<plat::SystemTime> times;
  std::vector<std::array<uint8_t, 160>> infos;
  ReadDirectory(offsets, times, infos);
  return slot >= 0 && static_cast<size_t>(slot) < offsets.size() && offsets[static_cast<size_t>(slot)] != 0;
}

int32_t CLayoutSlotStore::FindNewestSlot() {
  std::vector<uint32_t> offsets;
  std::vector<plat::SystemTime> times;
  std::vector<std::array<uint8_t, 160>> infos;
  ReadDirectory(offsets, times, infos);
  // The first used slot becomes the candidate, and a later one replaces it only when its time
  // compares as later. With no used slot the result stays -1.
  int32_t newest = -1;
  for (size_t slot = 0; slot < offsets.size() && slot < times.size(); ++slot)
    if (offsets[slot] != 0 && (newest < 0 || SavedLaterToTheSecond(times[slot], times[static_cast<size_t>(newest)])))
      newest = static_cast<int32_t>(slot);
  return newest;
}

bool CLayoutSlotStore::LoadSlot(int32_t slot) {
  std::unique_ptr<SaveFileBackend> f = open_ ? open_(SaveFileOpen::kRead) : nullptr;
  std::vector<uint32_t> header;
  // The range check comes first, since the last test uses slot as an index into the header.
  if (slot < 0 || static_cast<uint32_t>(slot) >= layout_.slots || !f || !ReadHeader(*f, layout_, header) ||
      header[static_cast<size_t>(slot)] == 0) {
    source_.LoadFailed();
    return false;
  }
  const uint64_t at = header[static_cast<size_t>(slot)];
  std::vector<uint8_t> record(static_cast<size_t>(RecordSize()));
  // The full record must be readable before Apply is called, so a cut record leaves the running
  // game untouched.
  if (!f->ReadAt(at, record.data(), record.size())) {
    source_.LoadFailed();
    return false;
  }
  std::array<uint8_t, SaveLayout::kInfoSize> info{};
  std::copy_n(record.begin() + layout_.InfoAt(), info.size(), info.begin());
  source_.Apply(info, std::vector<uint8_t>(record.begin() + layout_.BodyAt(), record.end()));
  return true;
}

// Without a context the layout keeps its default values.
CDirectorySlotStore::CDirectorySlotStore(const SheetObjects& objects, bool reread_strip)
    : objects_(objects),
      layout_(objects.ctx ? SaveLayout::Of(objects.ctx->profile) : SaveLayout{}),
      reread_strip_(reread_strip) {}

void CDirectorySlotStore::ReadDirectory(std::vector<uint32_t>& offsets, std::vector<plat::SystemTime>& times,
                                        std::vector<std::array<uint8_t, 160>>& infos) {
  ReadSlotDirectory(objects_.save, layout_, offsets, times, infos);
}

bool CDirectorySlotStore::LoadThumbnail(int32_t, uint32_t at, std::vector<uint8_t>& out) {
  out.clear();
  ISaveFile* f = objects_.save;
  if (!f) return false;
  uint8_t time[SaveLayout::kTimeSize];
  std::vector<uint8_t> dib(SaveLayout::kBitmapHeaderSize + layout_.ThumbnailBytes());
  // The time is read only to step over it: the reads follow one another from at, and the bitmap
  // header comes next.
  if (!f->Seek(at) || !f->Read(time, sizeof time) || !f->Read(dib.data(), dib.size())) return false;
  out = std::move(dib);
  return true;
}

bool CDirectorySlotStore::SaveSlot(int32_t slot) {
  if (!objects_.script) return false;
  // The script's own writer: the same record, the same failure message.
  ScriptCore& s = *objects_.script;
  const bool saved = s.SaveToSlot(slot, -1);
  // The strip is read again even when the save failed, but the result returned is that of the
  // save.
  if (reread_strip_) s.ReadSlotThumbnail(slot);
  return saved;
}

bool CDirectorySlotStore::LoadSlot(int32_t slot) { return objects_.script && objects_.script->ReadSlotState(slot); }

bool CDirectorySlotStore::IsSlotUsed(int32_t slot) { return objects_.script && objects_.script->IsSaveSlotUsed(slot); }

// Without a script the answer is -1, the same value CLayoutSlotStore gives when no slot is used.
int32_t CDirectorySlotStore::FindNewestSlot() { return objects_.script ? objects_.script->FindNewestSlot() : -1; }

}  // namespace engine
