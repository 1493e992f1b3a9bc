// SORBE's save file: a 116-byte header (27 slot offsets, then the offsets of
// the persistent flag section and of the persistent variable section, 0 while
// not made), the 27 slot records and the two persistent sections. All numbers
// are 32-bit little-endian.
//
// A slot record is the save time (16 bytes), the save information (160), all
// flag bytes, all variables (4 bytes each) and six window positions (48), so
// its size S follows the counts in force; slot k belongs at 116 + k x S and
// the sections at 116 + 27 x S. Every writer places its record with one rule:
// at its own place when it ends at or before the next record the header
// points to, else at the file's end; the record is written and flushed
// before the header entry that points at it. While the counts stay, the file
// keeps exactly that layout.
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

#include "platform/local_time.h"
#include "platform/types.h"
#include "storage/save_file.h"

namespace engine {
class CFlagSet;
class CVariableSet;
}  // namespace engine

namespace sorbe {

namespace fs = std::filesystem;

inline constexpr int32_t kSaveSlots = 27;
inline constexpr uint32_t kSaveHeaderSize = 116;
inline constexpr size_t kSlotTimeSize = 16;
inline constexpr size_t kSlotInfoSize = 160;
inline constexpr size_t kSlotWindowCount = 6;  // the item window, then text windows 0-4
inline constexpr size_t kSlotPositionsSize = 8 * kSlotWindowCount;
// The header's entries: the slots, then the two sections.
inline constexpr int32_t kFlagSectionEntry = kSaveSlots;
inline constexpr int32_t kVariableSectionEntry = kSaveSlots + 1;
inline constexpr int32_t kHeaderEntries = kSaveSlots + 2;

struct SaveHeader {
  std::array<uint32_t, kHeaderEntries> entries{};

  uint32_t FlagSection() const { return entries[kFlagSectionEntry]; }
  uint32_t VariableSection() const { return entries[kVariableSectionEntry]; }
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

// A slot's size with `flag_bytes` bytes of flags and `variables` variables.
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
// Makes (or cuts) the file and fills it with 116 + 27 x slot_size zero
// bytes, in blocks of 256 bytes and a remainder. False when it cannot be
// made or written.
bool CreateSaveFile(const fs::path& path, uint64_t slot_size);

// The count a persistent section starts with (its low 16 bits): 0 unless
// the header is whole and both section offsets are set and lie within the
// file. `variables` picks the variable section.
uint16_t ReadSavedCount(engine::SaveFileBackend& f, bool variables);
uint16_t ReadSavedFlagCount(const fs::path& path);
uint16_t ReadSavedVariableCount(const fs::path& path);

// --- Slot records ------------------------------------------------------------------
struct SlotRecord {
  plat::SystemTime time;
  std::array<uint8_t, kSlotInfoSize> info{};
  std::vector<uint8_t> flags;     // all flag bytes
  std::vector<int32_t> variables;
  std::array<plat::Point, kSlotWindowCount> positions{};

  std::vector<uint8_t> Encode() const;
  // Reads a record of `flag_bytes` and `variable_count` from `bytes`; false
  // when they are too few.
  bool Decode(const std::vector<uint8_t>& bytes, size_t flag_bytes, size_t variable_count);
};

// Slot k's record written by the placement rule; false on a write error or
// a slot outside 0-26.
bool WriteSlot(engine::SaveFileBackend& f, int32_t slot, const SlotRecord& record);
// Slot k's record of the given counts: nothing (false) without a header, an
// empty slot, or a record that does not lie whole within the file.
bool ReadSlot(engine::SaveFileBackend& f, int32_t slot, size_t flag_bytes, size_t variable_count,
              SlotRecord& out);

// --- The persistent sections (the script's commands) -----------------------------
enum class SectionResult {
  kDone,    // done (or nothing to do)
  kFailed,  // the file or its offsets do not allow it: the caller's message
};

// Opcode 72 on an opened file: sections already made give their stored
// counts; else both are made for `flags` and `variables` at 116 + 27 x
// slot_size (the file must reach that place). The counts in force on success.
std::optional<std::pair<uint32_t, uint32_t>> ReserveSections(engine::SaveFileBackend& f, uint64_t slot_size,
                                                             uint32_t flags, uint32_t variables);
// Opcode 56: flags first..last into the flag section, made at 116 + 27 x
// slot_size when missing; a record larger than the section's room goes to
// the file's end.
SectionResult SaveFlagRange(engine::SaveFileBackend& f, uint64_t slot_size, const engine::CFlagSet& flags,
                            int32_t first, int32_t last);
// Opcode 57: the stored bits into first.. and the rest up to last cleared;
// without a readable section the range is cleared.
void LoadFlagRange(engine::SaveFileBackend* f, engine::CFlagSet& flags, int32_t first, int32_t last);
// Opcodes 73 (store) and 74: `count` items from `first` with the section's
// elements from `position`, cut to the persistent count `stored`. A
// negative position or a count of 0 or less does nothing.
SectionResult PersistentRange(engine::SaveFileBackend& f, bool store, uint8_t kind, int32_t position,
                              int32_t first, int32_t count, int64_t stored, engine::CFlagSet& flags,
                              engine::CVariableSet& variables);

}  // namespace sorbe
