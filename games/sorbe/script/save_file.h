// The save file of SORBE and of the programs built on it: a header of
// 32-bit offsets (one a slot, then the offsets of the persistent flag
// section and of the persistent variable section, 0 while not made), the
// slot records and the two persistent sections. All numbers are 32-bit
// little-endian. The counts come from the program's layout (SORBE: 27
// slots, 29 entries, 116 bytes; VANTIS: 30 slots, 32 entries, 128 bytes).
//
// A slot record is the save time (16 bytes), the layout's thumbnail bytes
// (none in SORBE), the save information (160), all flag bytes, all
// variables (4 bytes each) and six window positions (48), so its size S
// follows the counts in force; slot k belongs at header + k x S and the
// sections at header + slots x S. Every writer places its record with one
// rule: at its own place when it ends at or before the next record the
// header points to and no record below reaches into it, else at the file's
// end; the record is written and flushed before the header entry that
// points at it. While the counts stay, the file keeps exactly that layout.
//
// No file stays open: each operation opens the file, works and closes it.
// Every offset and count read is checked against the file's length; a short
// or missing file reads as nothing stored.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/program_profile.h"
#include "platform/local_time.h"
#include "platform/types.h"
#include "storage/save_file.h"

namespace engine {
class CFlagSet;
class CVariableSet;
}  // namespace engine

namespace sorbe {

namespace fs = std::filesystem;

// SORBE's own numbers (its sheet's pages are made for them).
inline constexpr int32_t kSaveSlots = 27;
inline constexpr uint32_t kSaveHeaderSize = 116;
inline constexpr size_t kSlotTimeSize = 16;
inline constexpr size_t kSlotInfoSize = 160;
inline constexpr size_t kSlotWindowCount = 6;  // the item window, then text windows 0-4
inline constexpr size_t kSlotPositionsSize = 8 * kSlotWindowCount;
// SORBE's header entries: the slots, then the two sections.
inline constexpr int32_t kFlagSectionEntry = kSaveSlots;
inline constexpr int32_t kVariableSectionEntry = kSaveSlots + 1;
inline constexpr int32_t kHeaderEntries = kSaveSlots + 2;
// The most entries any program's header has.
inline constexpr int32_t kMaxHeaderEntries = 32;

// One program's numbers of the file.
struct OffsetFileLayout {
  int32_t slots = kSaveSlots;
  int32_t header_entries = kHeaderEntries;
  // The thumbnail bytes right after a record's time (skipped when not drawn).
  uint32_t thumbnail_bytes = 0;
  // A stored count above 16 bits reads as nothing stored (SORBE takes its
  // low 16 bits).
  bool wide_count_is_damage = false;

  // The header's bytes: all its entries (4 for just one).
  uint32_t HeaderSize(bool one_entry = false) const { return one_entry ? 4u : 4u * static_cast<uint32_t>(header_entries); }
  int32_t FlagSectionEntry() const { return slots; }
  int32_t VariableSectionEntry() const { return slots + 1; }
  // A slot's size with `flag_bytes` bytes of flags and `variables` variables.
  uint64_t SlotSize(uint64_t flag_bytes, uint64_t variables) const {
    return kSlotTimeSize + thumbnail_bytes + kSlotInfoSize + flag_bytes + 4 * variables + kSlotPositionsSize;
  }
  // Where slot k belongs, and where the sections do.
  uint64_t SlotPlace(int32_t slot, uint64_t slot_size) const {
    return HeaderSize() + static_cast<uint64_t>(slot) * slot_size;
  }
  uint64_t SectionsPlace(uint64_t slot_size) const { return SlotPlace(slots, slot_size); }
  uint32_t InfoAt() const { return static_cast<uint32_t>(kSlotTimeSize) + thumbnail_bytes; }

  // The layout the profile gives (slots, thumbnail bytes); SORBE's numbers
  // where the profile names none.
  static OffsetFileLayout Of(const engine::ProgramProfile& p);
};
// SORBE's: 27 slots, 29 entries, no thumbnail.
const OffsetFileLayout& SorbeSaveLayout();

struct SaveHeader {
  SaveHeader() : layout(SorbeSaveLayout()) {}
  explicit SaveHeader(const OffsetFileLayout& l) : layout(l) {}
  OffsetFileLayout layout;
  std::array<uint32_t, kMaxHeaderEntries> entries{};

  uint32_t FlagSection() const { return entries[static_cast<size_t>(layout.FlagSectionEntry())]; }
  uint32_t VariableSection() const { return entries[static_cast<size_t>(layout.VariableSectionEntry())]; }
  // The whole header; false (all entries 0) when the file is shorter.
  bool Read(engine::SaveFileBackend& f);
  bool Write(engine::SaveFileBackend& f) const;
};

// Where a record of `size` bytes for entry `entry` goes: `place` when it
// ends at or before the next record another entry points to above it and
// overlaps no other record (a section as long as its count makes it, a slot
// `slot_size` long), else the file's end.
uint64_t PlaceRecord(engine::SaveFileBackend& f, const SaveHeader& header, int32_t entry, uint64_t place,
                     uint64_t size, uint64_t slot_size);

// SORBE's slot size with `flag_bytes` bytes of flags and `variables` variables.
uint64_t SlotSize(uint64_t flag_bytes, uint64_t variables);
// The flag section's bytes for `count` flags: the count, the packed bits and
// four more, up to a multiple of 4 (the variable section takes over the
// last four).
uint64_t FlagSectionBytes(uint32_t count);

// `bytes` written at `at` and flushed, then entry `entry` pointing there in
// `header`, which is written and flushed. False on any write error (the
// header entry is then not changed).
bool WriteRecord(engine::SaveFileBackend& f, SaveHeader& header, int32_t entry, uint64_t at,
                 const std::vector<uint8_t>& bytes);

// --- The file of the game folder -------------------------------------------------
// The save folder (the first data folder) followed by "SORBE.SAV" (the
// program's save-file name), its existing spelling when one matches.
fs::path GetSaveFilePath();
// A file exists at the save path (nothing is opened).
bool SaveFileExists();
// Makes (or cuts) the file and fills it with header + slots x slot_size
// zero bytes, in blocks of 256 bytes and a remainder. False when it cannot
// be made or written.
bool CreateSaveFile(const fs::path& path, uint64_t slot_size, const OffsetFileLayout& layout = SorbeSaveLayout());

// The count a persistent section starts with: 0 unless the header is whole
// and both section offsets are set and lie within the file; of a count
// above 16 bits its low 16 bits, or 0 where the layout takes it for a
// damaged file. `variables` picks the variable section.
uint16_t ReadSavedCount(engine::SaveFileBackend& f, bool variables, const OffsetFileLayout& layout = SorbeSaveLayout());
uint16_t ReadSavedFlagCount(const fs::path& path, const OffsetFileLayout& layout = SorbeSaveLayout());
uint16_t ReadSavedVariableCount(const fs::path& path, const OffsetFileLayout& layout = SorbeSaveLayout());

// --- Slot records ------------------------------------------------------------------
struct SlotRecord {
  plat::SystemTime time;
  // The layout's thumbnail bytes (zeros when shorter).
  std::vector<uint8_t> thumbnail;
  std::array<uint8_t, kSlotInfoSize> info{};
  std::vector<uint8_t> flags;     // all flag bytes
  std::vector<int32_t> variables;
  std::array<plat::Point, kSlotWindowCount> positions{};

  std::vector<uint8_t> Encode(const OffsetFileLayout& layout = SorbeSaveLayout()) const;
  // Reads a record of `flag_bytes` and `variable_count` from `bytes`; false
  // when they are too few.
  bool Decode(const std::vector<uint8_t>& bytes, size_t flag_bytes, size_t variable_count,
              const OffsetFileLayout& layout = SorbeSaveLayout());
};

// Slot k's record written by the placement rule; false on a write error or
// a slot outside the layout's.
bool WriteSlot(engine::SaveFileBackend& f, int32_t slot, const SlotRecord& record,
               const OffsetFileLayout& layout = SorbeSaveLayout());
// Slot k's record of the given counts: nothing (false) without a header, an
// empty slot, or a record that does not lie whole within the file.
bool ReadSlot(engine::SaveFileBackend& f, int32_t slot, size_t flag_bytes, size_t variable_count,
              SlotRecord& out, const OffsetFileLayout& layout = SorbeSaveLayout());

// --- The persistent sections (the script's commands) -----------------------------
enum class SectionResult {
  kDone,    // done (or nothing to do)
  kFailed,  // the file or its offsets do not allow it: the caller's message
};

// Opcode 72 on an opened file: sections already made give their stored
// counts; else both are made for `flags` and `variables` at header + slots x
// slot_size (the file must reach that place). The counts in force on success.
std::optional<std::pair<uint32_t, uint32_t>> ReserveSections(engine::SaveFileBackend& f, uint64_t slot_size,
                                                             uint32_t flags, uint32_t variables,
                                                             const OffsetFileLayout& layout = SorbeSaveLayout());
// Opcode 56: flags first..last into the flag section, made at header + slots x
// slot_size when missing; a record larger than the section's room goes to
// the file's end.
SectionResult SaveFlagRange(engine::SaveFileBackend& f, uint64_t slot_size, const engine::CFlagSet& flags,
                            int32_t first, int32_t last, const OffsetFileLayout& layout = SorbeSaveLayout());
// Opcode 57: the stored bits into first.. and the rest up to last cleared;
// without a readable section the range is cleared.
void LoadFlagRange(engine::SaveFileBackend* f, engine::CFlagSet& flags, int32_t first, int32_t last,
                   const OffsetFileLayout& layout = SorbeSaveLayout());
// Opcodes 73 (store) and 74: `count` items from `first` with the section's
// elements from `position`, cut to the persistent count `stored`. A
// negative position or a count of 0 or less does nothing.
SectionResult PersistentRange(engine::SaveFileBackend& f, bool store, uint8_t kind, int32_t position,
                              int32_t first, int32_t count, int64_t stored, engine::CFlagSet& flags,
                              engine::CVariableSet& variables, const OffsetFileLayout& layout = SorbeSaveLayout());

}  // namespace sorbe
