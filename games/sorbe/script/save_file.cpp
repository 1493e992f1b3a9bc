/*
 * Places, writes and reads the slot records and persistent sections of a save file, mostly through
 * a backend the caller has opened. An operation on a record first reads the header, whose offsets
 * say where records lie; 0 stands for none. Slots and whole sections are written in one path:
 * PlaceRecord chooses the position, then WriteRecord stores the bytes and afterwards the header
 * that points at them. PersistentRange instead works inside an existing section and leaves the
 * header alone. The same layout and counts must be given for one file throughout, since the
 * header's length, the section entries and the slot size come from them.
 */
#include "games/sorbe/script/save_file.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "engine/engine_context.h"
#include "engine/store_file.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "script/flag_set.h"
#include "script/persistent_record.h"
#include "script/variable_set.h"
#include "storage/archive_set.h"
#include "storage/offset_header_file.h"

namespace sorbe {

namespace {

constexpr size_t kCreateBlock = 256;

// A save file's bytes as the stores read and write them, from a position.
class BackendStoreFile final : public engine::IStoreFile {
 public:
  // Keeps a reference, so the backend must outlive this object; the functions here make both on
  // the stack of one call.
  explicit BackendStoreFile(engine::SaveFileBackend& f) : f_(f) {}
  bool Read(void* buffer, size_t n) override {
    if (!f_.ReadAt(pos_, buffer, n)) return false;
    // The position moves on after a whole read, so a failed one leaves Tell() where it was. Write
    // keeps the same rule.
    pos_ += n;
    return true;
  }
  bool Write(const void* buffer, size_t n) override {
    if (!f_.WriteAt(pos_, buffer, n)) return false;
    pos_ += n;
    return true;
  }
  bool Seek(uint64_t position) override {
    // Takes any position unchecked; the callers here test the section with Within before they seek
    // to it.
    pos_ = position;
    return true;
  }
  uint64_t Tell() const override { return pos_; }

 private:
  engine::SaveFileBackend& f_;
  uint64_t pos_ = 0;
};

// Adds 3 and clears the two low bits: 613 becomes 616, while 616 stays 616.
uint64_t RoundUp4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// A section's count lies within the file at `at`.
bool Within(engine::SaveFileBackend& f, uint64_t at) { return at != 0 && at <= f.Length() && f.Length() - at >= 4; }

bool ReadU32At(engine::SaveFileBackend& f, uint64_t at, uint32_t& out) {
  uint8_t b[4];
  if (!f.ReadAt(at, b, 4)) return false;
  out = plat::GetLe32(b);
  return true;
}

// Overwrites four bytes already there and does not grow `out`, so callers size the buffer first.
void PutLe32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

fs::path SaveFolder() { return engine::SaveFileFolder(); }

std::string SaveFileName() { return engine::SaveFileNameOr("SORBE.SAV"); }

uint16_t ReadSavedCountAt(const fs::path& path, bool variables, const OffsetFileLayout& layout) {
  std::unique_ptr<engine::SaveFileBackend> f = engine::OpenSaveFileBackend(path, engine::SaveFileOpen::kRead);
  // A file that cannot be opened counts as 0, the same answer as a file without sections.
  return f ? ReadSavedCount(*f, variables, layout) : 0;
}

}  // namespace

OffsetFileLayout OffsetFileLayout::Of(const engine::ProgramProfile& p) {
  OffsetFileLayout l;
  // Two entries beyond the slots are needed for the sections: 30 slots make 32 entries and fit, 31
  // would make 33 and overrun SaveHeader::entries, so SORBE's 27 and 29 stay. The thumbnail size
  // is taken from the profile either way.
  if (p.slot_count > 0 && p.slot_count + 2 <= static_cast<uint32_t>(kMaxHeaderEntries)) {
    l.slots = static_cast<int32_t>(p.slot_count);
    l.header_entries = l.slots + 2;
  }
  l.thumbnail_bytes = p.slot_thumbnail_bytes;
  return l;
}

const OffsetFileLayout& SorbeSaveLayout() {
  // The struct's default member values are SORBE's numbers, so nothing needs setting.
  static const OffsetFileLayout sorbe;
  return sorbe;
}

bool SaveHeader::Read(engine::SaveFileBackend& f) {
  // Cleared before the read, so a failed one leaves each offset at 0, "not made". WriteSlot and
  // PersistentRange rely on this, as they go on without looking at the result.
  entries.fill(0);
  uint8_t b[4 * kMaxHeaderEntries];
  const size_t n = static_cast<size_t>(layout.header_entries);
  if (!f.ReadAt(0, b, 4 * n)) return false;
  for (size_t i = 0; i < n; ++i) entries[i] = plat::GetLe32(b + 4 * i);
  return true;
}

bool SaveHeader::Write(engine::SaveFileBackend& f) const {
  const size_t n = static_cast<size_t>(layout.header_entries);
  // Writes the layout's entries, not the whole array: 29 entries make 116 bytes. Writing all 32
  // would run into the first slot.
  std::vector<uint8_t> b(4 * n, 0);
  for (size_t i = 0; i < n; ++i) PutLe32(b, 4 * i, entries[i]);
  return f.WriteAt(0, b.data(), b.size()) && f.Flush();
}

uint64_t PlaceRecord(engine::SaveFileBackend& f, const SaveHeader& header, int32_t entry, uint64_t place,
                     uint64_t size, uint64_t slot_size) {
  const OffsetFileLayout& l = header.layout;
  // Gives the length of another entry's record, needed to see whether it overlaps. A section's
  // length is found from the file, but a slot record stores no length, so each slot is taken as
  // `slot_size` long.
  auto extent = [&](size_t i, uint64_t o) -> uint64_t {
    if (static_cast<int32_t>(i) == l.FlagSectionEntry()) return engine::SectionExtent(f, o, false);
    if (static_cast<int32_t>(i) == l.VariableSectionEntry()) return engine::SectionExtent(f, o, true);
    return slot_size;
  };
  return engine::PlaceHeaderRecord(f, header.entries.data(), static_cast<size_t>(l.header_entries), l.HeaderSize(),
                                   static_cast<size_t>(entry), place, size, extent);
}

uint64_t SlotSize(uint64_t flag_bytes, uint64_t variables) { return SorbeSaveLayout().SlotSize(flag_bytes, variables); }

uint64_t FlagSectionBytes(uint32_t count) { return engine::FlagSectionBytes(count); }

bool WriteRecord(engine::SaveFileBackend& f, SaveHeader& header, int32_t entry, uint64_t at,
                 const std::vector<uint8_t>& bytes) {
  // Header entries are 32-bit, so the record's start and end must both fit. `at` is tested first,
  // which keeps the subtraction from wrapping.
  if (entry < 0 || entry >= header.layout.header_entries || at > UINT32_MAX || bytes.size() > UINT32_MAX - at) return false;
  // The record is flushed before the header is touched; in the other order an interrupted save
  // could leave an entry pointing at bytes never written.
  if (!f.WriteAt(at, bytes.data(), bytes.size()) || !f.Flush()) return false;
  // Works on a copy, so the caller's header changes after the file's header is written and not
  // before. ReserveSections places its second record by that updated header.
  SaveHeader updated = header;
  updated.entries[static_cast<size_t>(entry)] = static_cast<uint32_t>(at);
  if (!updated.Write(f)) return false;
  header = updated;
  return true;
}

// --- The file of the game folder -------------------------------------------------

fs::path GetSaveFilePath() {
  const fs::path folder = SaveFolder();
  const std::string name = SaveFileName();
  std::optional<fs::path> p = plat::PathForWrite(folder, name);
  // Without a path from PathForWrite, the plain folder and name are joined.
  return p ? *p : folder / name;
}

bool SaveFileExists() {
  std::error_code ec;
  // The overload with an error code does not throw; a failed lookup reads as no file, and so does
  // a folder of that name.
  return fs::is_regular_file(GetSaveFilePath(), ec);
}

bool CreateSaveFile(const fs::path& path, uint64_t slot_size, const OffsetFileLayout& layout) {
  std::unique_ptr<engine::SaveFileBackend> f = engine::OpenSaveFileBackend(path, engine::SaveFileOpen::kCreate);
  if (!f) return false;
  // The full length matters: ReserveSections and SaveFlagRange refuse to make a section in a file
  // that ends before this place. The zero bytes also serve as a header with no slots and no
  // sections.
  const uint64_t total = layout.SectionsPlace(slot_size);
  const std::vector<uint8_t> zeros(kCreateBlock, 0);
  uint64_t at = 0;
  bool ok = true;
  // `at` never passes `total`, so the unsigned difference cannot wrap. With slots of 224 bytes the
  // total is 116 + 27 x 224 = 6164: 24 blocks here, then 20 bytes below.
  for (; ok && total - at >= kCreateBlock; at += kCreateBlock) ok = f->WriteAt(at, zeros.data(), kCreateBlock);
  if (ok && at < total) ok = f->WriteAt(at, zeros.data(), static_cast<size_t>(total - at));
  ok = ok && f->Flush();
  // Closes the file before it may be removed.
  f.reset();
  // A file that could not be made whole (a full disk) is not left behind:
  // there was none before.
  if (!ok) plat::PosixFileOps().Unlink(path);
  return ok;
}

uint16_t ReadSavedCount(engine::SaveFileBackend& f, bool variables, const OffsetFileLayout& layout) {
  SaveHeader h(layout);
  // Both sections must be present even though one count is asked for. A flag section made alone by
  // SaveFlagRange thus still reads as 0.
  if (!h.Read(f) || !Within(f, h.FlagSection()) || !Within(f, h.VariableSection())) return 0;
  BackendStoreFile file(f);
  file.Seek(variables ? h.VariableSection() : h.FlagSection());
  return engine::RecordCount16(file, layout.wide_count_is_damage);
}

uint16_t ReadSavedFlagCount(const fs::path& path, const OffsetFileLayout& layout) {
  return ReadSavedCountAt(path, false, layout);
}

uint16_t ReadSavedVariableCount(const fs::path& path, const OffsetFileLayout& layout) {
  return ReadSavedCountAt(path, true, layout);
}

// --- Slot records ------------------------------------------------------------------

std::vector<uint8_t> SlotRecord::Encode(const OffsetFileLayout& layout) const {
  // Sized in full at the start, so the copies below never grow it and whatever they skip stays
  // zero. In SORBE, 10 flag bytes and 2 variables give 242 bytes: information at 16, flags at 176,
  // variables at 186, positions at 194.
  std::vector<uint8_t> out(static_cast<size_t>(layout.SlotSize(flags.size(), variables.size())), 0);
  // The day of the week stands between month and day, as in the Win32 SYSTEMTIME; Decode reads the
  // fields back in this order.
  const uint16_t t[8] = {time.year, time.month, time.day_of_week, time.day,
                         time.hour, time.minute, time.second, time.milliseconds};
  for (size_t i = 0; i < 8; ++i) {
    out[2 * i] = static_cast<uint8_t>(t[i]);
    out[2 * i + 1] = static_cast<uint8_t>(t[i] >> 8);
  }
  // A longer thumbnail is cut, since its excess would run into the information; a shorter one
  // leaves zeros behind it.
  std::copy_n(thumbnail.begin(), std::min<size_t>(thumbnail.size(), layout.thumbnail_bytes),
              out.begin() + static_cast<ptrdiff_t>(kSlotTimeSize));
  size_t at = layout.InfoAt();
  std::copy(info.begin(), info.end(), out.begin() + static_cast<ptrdiff_t>(at));
  at += kSlotInfoSize;
  std::copy(flags.begin(), flags.end(), out.begin() + static_cast<ptrdiff_t>(at));
  at += flags.size();
  // Advances `at` and passes the offset it had before: from 186 the value goes to 186 and `at`
  // becomes 190.
  for (int32_t v : variables) PutLe32(out, (at += 4) - 4, static_cast<uint32_t>(v));
  for (const plat::Point& p : positions) {
    PutLe32(out, at, static_cast<uint32_t>(p.x));
    PutLe32(out, at + 4, static_cast<uint32_t>(p.y));
    at += 8;
  }
  return out;
}

bool SlotRecord::Decode(const std::vector<uint8_t>& bytes, size_t flag_bytes, size_t variable_count,
                        const OffsetFileLayout& layout) {
  // This one check covers all the indexing below. Extra bytes are allowed and ignored, and on
  // false no member has been changed.
  if (bytes.size() < layout.SlotSize(flag_bytes, variable_count)) return false;
  auto u16 = [&bytes](size_t i) { return static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
  time = plat::SystemTime{u16(0), u16(1), u16(2), u16(3), u16(4), u16(5), u16(6), u16(7)};
  // The range is thumbnail_bytes long, so it is empty for SORBE.
  thumbnail.assign(bytes.begin() + static_cast<ptrdiff_t>(kSlotTimeSize),
                   bytes.begin() + static_cast<ptrdiff_t>(layout.InfoAt()));
  size_t at = layout.InfoAt();
  std::copy_n(bytes.begin() + static_cast<ptrdiff_t>(at), kSlotInfoSize, info.begin());
  at += kSlotInfoSize;
  // The record holds neither count, so the caller must give those it was saved with; others would
  // shift the variables and positions.
  flags.assign(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + flag_bytes));
  at += flag_bytes;
  variables.resize(variable_count);
  for (int32_t& v : variables) {
    v = static_cast<int32_t>(plat::GetLe32(&bytes[at]));
    at += 4;
  }
  for (plat::Point& p : positions) {
    p.x = static_cast<int32_t>(plat::GetLe32(&bytes[at]));
    p.y = static_cast<int32_t>(plat::GetLe32(&bytes[at + 4]));
    at += 8;
  }
  return true;
}

bool WriteSlot(engine::SaveFileBackend& f, int32_t slot, const SlotRecord& record, const OffsetFileLayout& layout) {
  if (slot < 0 || slot >= layout.slots) return false;
  SaveHeader h(layout);
  // The result is not needed: a header that cannot be read gives zero entries, and the slot is
  // then placed as if no other record existed.
  h.Read(f);
  const std::vector<uint8_t> bytes = record.Encode(layout);
  // The place follows from this record's own size: with 242 bytes, slot 2 belongs at 116 + 2 x 242
  // = 600. The same size is passed on as the length of the other slots.
  const uint64_t place = layout.SlotPlace(slot, bytes.size());
  return WriteRecord(f, h, slot, PlaceRecord(f, h, slot, place, bytes.size(), bytes.size()), bytes);
}

bool ReadSlot(engine::SaveFileBackend& f, int32_t slot, size_t flag_bytes, size_t variable_count,
              SlotRecord& out, const OffsetFileLayout& layout) {
  SaveHeader h(layout);
  if (slot < 0 || slot >= layout.slots || !h.Read(f)) return false;
  // Taken from the header, not computed from the slot number, because the placement rule may have
  // put the record at the file's end.
  const uint64_t at = h.entries[static_cast<size_t>(slot)];
  const uint64_t size = layout.SlotSize(flag_bytes, variable_count);
  const uint64_t length = f.Length();
  // `at > length` comes before the subtraction, which would otherwise wrap to a huge number and
  // pass.
  if (at == 0 || at > length || length - at < size) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  return f.ReadAt(at, bytes.data(), bytes.size()) && out.Decode(bytes, flag_bytes, variable_count, layout);
}

// --- The persistent sections -------------------------------------------------------

std::optional<std::pair<uint32_t, uint32_t>> ReserveSections(engine::SaveFileBackend& f, uint64_t slot_size,
                                                             uint32_t flags, uint32_t variables,
                                                             const OffsetFileLayout& layout) {
  SaveHeader h(layout);
  if (!h.Read(f)) return std::nullopt;
  // Existing sections win over the requested counts, so a script asking for other numbers gets the
  // stored ones. When just one section is set, both are made anew below.
  if (h.FlagSection() != 0 && h.VariableSection() != 0) {
    uint32_t stored_flags = 0, stored_variables = 0;
    if (!Within(f, h.FlagSection()) || !Within(f, h.VariableSection()) ||
        !ReadU32At(f, h.FlagSection(), stored_flags) || !ReadU32At(f, h.VariableSection(), stored_variables))
      return std::nullopt;
    return std::make_pair(stored_flags, stored_variables);
  }
  const uint64_t place = layout.SectionsPlace(slot_size);
  if (f.Length() < place) return std::nullopt;
  // Zero-filled, so all flags start cleared; only the count in front is set.
  std::vector<uint8_t> flag_record(static_cast<size_t>(FlagSectionBytes(flags)), 0);
  PutLe32(flag_record, 0, flags);
  const int32_t flag_entry = layout.FlagSectionEntry(), variable_entry = layout.VariableSectionEntry();
  const uint64_t flag_at = PlaceRecord(f, h, flag_entry, place, flag_record.size(), slot_size);
  if (!WriteRecord(f, h, flag_entry, flag_at, flag_record)) return std::nullopt;
  // A count and 4 bytes a variable: 3 variables take 16 bytes.
  std::vector<uint8_t> variable_record(4 + 4 * static_cast<size_t>(variables), 0);
  PutLe32(variable_record, 0, variables);
  // Rounded because the flag record may start at any offset, slot sizes following the number of
  // flag bytes. A flag record of 12 bytes at 601 ends at 613, so the variables go to 616.
  const uint64_t variable_place = RoundUp4(flag_at + flag_record.size());
  const uint64_t variable_at =
      PlaceRecord(f, h, variable_entry, variable_place, variable_record.size(), slot_size);
  if (!WriteRecord(f, h, variable_entry, variable_at, variable_record)) return std::nullopt;
  return std::make_pair(flags, variables);
}

SectionResult SaveFlagRange(engine::SaveFileBackend& f, uint64_t slot_size, const engine::CFlagSet& flags,
                            int32_t first, int32_t last, const OffsetFileLayout& layout) {
  SaveHeader h(layout);
  if (!h.Read(f)) return SectionResult::kFailed;
  uint64_t place = h.FlagSection();
  if (place == 0) {
    // A first section goes behind the space of all slots, so the file must already reach that far;
    // an existing one keeps its offset as the preferred place.
    place = layout.SectionsPlace(slot_size);
    if (f.Length() < place) return SectionResult::kFailed;
  } else if (place > f.Length()) {
    return SectionResult::kFailed;
  }
  // Built in memory first, because PlaceRecord needs the record's size before anything is written.
  engine::MemoryStoreFile record;
  if (!flags.SaveRange(record, first, last)) return SectionResult::kFailed;
  const uint64_t at = PlaceRecord(f, h, layout.FlagSectionEntry(), place, record.bytes().size(), slot_size);
  return WriteRecord(f, h, layout.FlagSectionEntry(), at, record.bytes()) ? SectionResult::kDone
                                                                          : SectionResult::kFailed;
}

void LoadFlagRange(engine::SaveFileBackend* f, engine::CFlagSet& flags, int32_t first, int32_t last,
                   const OffsetFileLayout& layout) {
  SaveHeader h(layout);
  // `f` may be null, for a file that could not be opened; that, a short header and an offset
  // outside the file all lead to the clearing call at the end.
  if (f && h.Read(*f) && Within(*f, h.FlagSection())) {
    BackendStoreFile file(*f);
    file.Seek(h.FlagSection());
    engine::LoadFlagRangeOrClear(&file, flags, first, last);
    return;
  }
  engine::LoadFlagRangeOrClear(nullptr, flags, first, last);
}

SectionResult PersistentRange(engine::SaveFileBackend& f, bool store, uint8_t kind, int32_t position,
                              int32_t first, int32_t count, int64_t stored, engine::CFlagSet& flags,
                              engine::CVariableSet& variables, const OffsetFileLayout& layout) {
  // 0 means flags and 1 variables, as chosen below; other kinds fail before the file is read.
  if (kind > 1) return SectionResult::kFailed;
  SaveHeader h(layout);
  // An unreadable header leaves the offsets at 0, so it ends as kDone just below, like a section
  // never made.
  h.Read(f);
  const uint64_t at = kind == 0 ? h.FlagSection() : h.VariableSection();
  if (at == 0) return SectionResult::kDone;
  // A set offset outside the file is a failure, unlike a missing section.
  if (!Within(f, at)) return SectionResult::kFailed;
  BackendStoreFile file(f);
  file.Seek(at);
  const bool ok = engine::RangeOnRecord(file, store, kind, position, first, count, stored, flags, variables);
  // A store that did not reach the disk is reported (a load keeps what it
  // could read, as ever).
  if (store && (!ok || !f.Flush())) return SectionResult::kFailed;
  return SectionResult::kDone;
}

}  // namespace sorbe
