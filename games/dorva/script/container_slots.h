// DORVA's thirty save slots in the save container (entries 0-29), each
// block in the thumbnail form, written field by field:
//   16     the local save time (eight uint16: year, month, day of week, day,
//          hour, minute, second, milliseconds)
//   57640  the thumbnail: a 40-byte bitmap header (160 x -120, 1 plane, 24
//          bits, no compression) and 57600 pixel bytes; all zeros without one
//   5 x    record tables: uint16 count n, uint16 text width w, n records of
//          a uint16 value and w bytes (DORVA writes n = 0, w = 0)
//   the game flags ((bits - 1) / 8 + 1 bytes), the variables (4 x count)
//   48     reserved zeros, read and ignored
// The tables' n and w come from the file: they are walked only inside the
// block, and a table running past it makes the block unreadable.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "games/dorva/script/save_container.h"
#include "platform/local_time.h"

namespace engine {
class CFlagSet;
class CVariableSet;
class ScriptCore;
}  // namespace engine

namespace dorva {

inline constexpr int32_t kSlotThumbWidth = 160;
inline constexpr int32_t kSlotThumbHeight = 120;
inline constexpr uint32_t kSlotTimeSize = 16;
inline constexpr uint32_t kSlotPixelBytes = 3 * kSlotThumbWidth * kSlotThumbHeight;  // 57600
inline constexpr uint32_t kSlotThumbnailSize = 40 + kSlotPixelBytes;                 // 57640
inline constexpr uint32_t kSlotTablesAt = kSlotTimeSize + kSlotThumbnailSize;        // 57656
inline constexpr uint32_t kSlotTables = 5;
inline constexpr uint32_t kSlotReservedSize = 48;
// The information line's length: a caption is cut there.
inline constexpr size_t kSlotCaptionMax = 80;

// The block's bytes: `pixels` is the thumbnail's 57600 bytes (blue, green,
// red, rows top-down) or empty for none (the whole thumbnail zeros).
std::vector<uint8_t> SlotBlock(const plat::SystemTime& time, const std::vector<uint8_t>& pixels,
                               const engine::CFlagSet& flags, const engine::CVariableSet& variables);

// What a slot's block holds past its thumbnail, read whole.
struct SlotContents {
  plat::SystemTime time{};
  std::string caption;            // CP932, the first record of the first table
  uint32_t flags_at = 0;          // within the block
  std::vector<uint8_t> flags;     // `flag_bytes` of them
  std::vector<uint8_t> variables; // `variable_bytes` of them
};
// Parses a block for stores of the given sizes; false when any part of it
// (the time, the tables, the flags, the variables, the 48 bytes) runs past
// the block's end.
bool ParseSlotBlock(const std::vector<uint8_t>& block, size_t flag_bytes, size_t variable_bytes, SlotContents& out);
// The caption of a first table's text: cut at w, a 0, the block's end or 80
// bytes, never inside a double-byte character.
std::string SlotCaption(const uint8_t* text, size_t length);

// One line of the slot list.
struct SlotLine {
  bool used = false;
  plat::SystemTime time{};
  std::string caption;
};

enum class SlotLoad { kLoaded, kUnused, kFailed };

class CContainerSlots {
 public:
  explicit CContainerSlots(const CSaveContainer& container) : container_(container) {}
  const CSaveContainer& container() const { return container_; }

  // Slot `slot` (0-29) written anew with the context's flags and variables
  // and `pixels` (see SlotBlock): the entries before it and after it up to
  // 31 copied; entry 32 the run-length block of the read marks once they
  // are in use, else copied (the marks of earlier runs are kept). False,
  // with the old container untouched, for another slot or a failed write;
  // the caller shows the message.
  bool SaveSlot(engine::ScriptCore& s, int32_t slot, const plat::SystemTime& now,
                const std::vector<uint8_t>& pixels) const;
  // The block read whole for the context's stores, nothing applied.
  SlotLoad ReadSlot(const engine::ScriptCore& s, int32_t slot, SlotContents& out) const;
  // ReadSlot, then the flags and variables applied (only on kLoaded).
  SlotLoad LoadSlot(engine::ScriptCore& s, int32_t slot) const;

  // The offset of a slot's part in the file: 1 or 2 the block, 4 the
  // thumbnail, 5 the first table, 6 the flags, 7 the variables (for a flag
  // store of `flag_bytes`); 0 without a readable container or block, for an
  // unused slot, another part, a table running past the block or a part
  // the block does not reach.
  uint32_t GetSlotOffset(int32_t slot, int32_t part, size_t flag_bytes = 0) const;
  // The slot's index entry is set (false above 29, for a short container).
  bool IsSlotUsed(int32_t slot) const;
  // The save time of a used slot whose block holds one.
  bool ReadSlotTime(int32_t slot, plat::SystemTime& out) const;
  // The used slot saved last (date, then time, to the second; the lower
  // slot on a tie); -1 when none.
  int32_t FindNewestSlot() const;
  // Thirty lines. A slot whose entry (or its thumbnail) lies beyond the
  // file's end, or whose block cannot be read, is listed free; the others
  // stay as they are.
  std::vector<SlotLine> ReadSlotList() const;

 private:
  const CSaveContainer& container_;
};

// Compares save times as the slot list orders them: year x 65536 + month x
// 256 + day, then hour x 65536 + minute x 256 + second.
bool SavedLater(const plat::SystemTime& a, const plat::SystemTime& b);

}  // namespace dorva
