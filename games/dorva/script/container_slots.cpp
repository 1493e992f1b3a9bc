/*
 * Packs the running script's flags and variables into a slot's block, unpacks them again, and
 * answers questions about the slots already in the container. Saving builds the block in memory
 * and hands it to the container as part of one rewrite plan. Loading reads the block, has
 * ParseSlotBlock check and cut it up, and only then passes the pieces to the live stores. The
 * block records no lengths for its two stores, so reading depends on stores of the same size as at
 * saving. Nothing is cached here: each query reads the container again.
 */
#include "games/dorva/script/container_slots.h"

#include <algorithm>

#include "engine/store_file.h"
#include "platform/byte_order.h"
#include "platform/text.h"
#include "script/flag_set.h"
#include "script/script_core.h"
#include "script/variable_set.h"

namespace dorva {

namespace {

// The order of f is the file's order and must stay the same as in TimeAt.
void PutTime(uint8_t* out, const plat::SystemTime& t) {
  const uint16_t f[8] = {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
  for (size_t i = 0; i < 8; ++i) plat::PutLe16(out + 2 * i, f[i]);
}

plat::SystemTime TimeAt(const uint8_t* b) {
  plat::SystemTime t;
  uint16_t* f[] = {&t.year, &t.month, &t.day_of_week, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds};
  for (size_t i = 0; i < 8; ++i) *f[i] = plat::GetLe16(b + 2 * i);
  return t;
}

// Runs the store's own Save into memory, so the block carries exactly what the matching Load reads
// in LoadSlot.
std::vector<uint8_t> Saved(const engine::CFlagSet& f) {
  engine::MemoryStoreFile m;
  f.Save(m);
  return m.bytes();
}

std::vector<uint8_t> Saved(const engine::CVariableSet& v) {
  engine::MemoryStoreFile m;
  v.Save(m);
  return m.bytes();
}

// The length a block is expected to hold is measured by serialising the context's present store; a
// missing store counts as 0 bytes.
size_t FlagBytes(const engine::ScriptCore& s) { return s.m_flags ? Saved(*s.m_flags).size() : 0; }
size_t VariableBytes(const engine::ScriptCore& s) { return s.m_variables ? Saved(*s.m_variables).size() : 0; }

// The five tables from `at` on inside `block`: where they end, or false
// when one runs past the block. The first table's first record text goes
// to `caption`.
bool SkipTables(const std::vector<uint8_t>& block, uint64_t& at, std::string* caption) {
  for (uint32_t t = 0; t < kSlotTables; ++t) {
    if (at + 4 > block.size()) return false;
    const uint64_t n = plat::GetLe16(block.data() + at);
    const uint64_t w = plat::GetLe16(block.data() + at + 2);
    at += 4;
    // The caption stops at w, a 0 or the block's end, even in a table
    // that runs past the block.
    if (t == 0 && n > 0 && caption && at + 2 < block.size())
      *caption = SlotCaption(block.data() + at + 2, static_cast<size_t>(std::min<uint64_t>(w, block.size() - at - 2)));
    // n and w are at most 65535, so the product cannot overflow 64 bits. With n = 2 and w = 10 the
    // records take 2 x 12 = 24 bytes. The check above keeps `at` within the block, so the
    // subtraction below cannot wrap.
    const uint64_t size = n * (w + 2);
    if (size > block.size() - at) return false;
    at += size;
  }
  return true;
}

}  // namespace

// Month, day, minute and second each fit in 8 bits, so the packed numbers compare field by field:
// 10:05:59 gives 656699 and 10:06:00 gives 656896. Equal times give false both ways, which
// FindNewestSlot relies on.
bool SavedLater(const plat::SystemTime& a, const plat::SystemTime& b) {
  const uint32_t da = a.year * 65536u + a.month * 256u + a.day, db = b.year * 65536u + b.month * 256u + b.day;
  if (da != db) return da > db;
  return a.hour * 65536u + a.minute * 256u + a.second > b.hour * 65536u + b.minute * 256u + b.second;
}

// With 79 single bytes followed by a lead byte, the pair would end at 81, past the limit of 80, so
// the caption stops at 79 bytes.
std::string SlotCaption(const uint8_t* text, size_t length) {
  const size_t limit = std::min(length, kSlotCaptionMax);
  size_t n = 0;
  while (n < limit && text[n] != 0) {
    if (plat::IsSjisLeadByte(text[n])) {
      // A double-byte character is kept whole or not at all.
      if (n + 1 >= limit || text[n + 1] == 0) break;
      n += 2;
    } else {
      ++n;
    }
  }
  return std::string(reinterpret_cast<const char*>(text), n);
}

std::vector<uint8_t> SlotBlock(const plat::SystemTime& time, const std::vector<uint8_t>& pixels,
                               const engine::CFlagSet& flags, const engine::CVariableSet& variables) {
  const std::vector<uint8_t> f = Saved(flags), v = Saved(variables);
  // Made whole at once: the tables, the two stores and the reserved bytes.
  const size_t stores_at = kSlotTablesAt + 4 * kSlotTables;
  // The zero fill already writes the five empty tables: 20 zero bytes from 57656, which puts the
  // flags at 57676. The 48 reserved bytes at the end come from it too.
  std::vector<uint8_t> b(stores_at + f.size() + v.size() + kSlotReservedSize, 0);
  PutTime(b.data(), time);
  // Pixels of another size count as none: the header stays zero as well, so no header describes an
  // image that is not there.
  if (pixels.size() == kSlotPixelBytes) {
    uint8_t* h = b.data() + kSlotTimeSize;
    plat::PutLe32(h, 40);
    plat::PutLe32(h + 4, static_cast<uint32_t>(kSlotThumbWidth));
    // A negative height marks a bitmap with its rows top-down, as `pixels` has them; -120 is
    // stored as 0xFFFFFF88.
    plat::PutLe32(h + 8, static_cast<uint32_t>(-kSlotThumbHeight));
    h[12] = 1;   // planes
    h[14] = 24;  // bits a pixel; no compression, the rest 0
    std::copy(pixels.begin(), pixels.end(), h + 40);
  }
  std::copy(f.begin(), f.end(), b.begin() + static_cast<std::ptrdiff_t>(stores_at));
  std::copy(v.begin(), v.end(), b.begin() + static_cast<std::ptrdiff_t>(stores_at + f.size()));
  return b;
}

bool ParseSlotBlock(const std::vector<uint8_t>& block, size_t flag_bytes, size_t variable_bytes, SlotContents& out) {
  out = SlotContents{};
  if (block.size() < kSlotTablesAt) return false;
  out.time = TimeAt(block.data());
  uint64_t at = kSlotTablesAt;
  if (!SkipTables(block, at, &out.caption)) return false;
  // The sum is made in 64 bits, and SkipTables leaves `at` inside the block, so neither side of
  // the check can wrap. A block longer than needed is accepted and its surplus ignored.
  const uint64_t need = uint64_t{flag_bytes} + variable_bytes + kSlotReservedSize;
  if (need > block.size() - at) return false;
  out.flags_at = static_cast<uint32_t>(at);
  const auto from = block.begin() + static_cast<ptrdiff_t>(at);
  out.flags.assign(from, from + static_cast<ptrdiff_t>(flag_bytes));
  out.variables.assign(from + static_cast<ptrdiff_t>(flag_bytes),
                       from + static_cast<ptrdiff_t>(flag_bytes + variable_bytes));
  return true;
}

bool CContainerSlots::SaveSlot(engine::ScriptCore& s, int32_t slot, const plat::SystemTime& now,
                               const std::vector<uint8_t>& pixels) const {
  // The range is checked before `slot` indexes the plan; a larger number would replace one of the
  // persistent entries instead of a slot.
  if (slot < 0 || slot >= kContainerSlots || !s.m_flags || !s.m_variables) return false;
  BlockPlan plan;
  plan[static_cast<size_t>(slot)] = BlockAction::New(SlotBlock(now, pixels, *s.m_flags, *s.m_variables));
  // Without the read marks in use the old entry 32 stays: writing it empty
  // would lose every earlier run's marks.
  if (s.m_globalFlagsReady && s.m_globalFlags)
    plan[kReadMarkEntry] = BlockAction::New(s.m_globalFlags->RunLengthBlock());
  return container_.Rewrite(plan);
}

SlotLoad CContainerSlots::ReadSlot(const engine::ScriptCore& s, int32_t slot, SlotContents& out) const {
  if (slot < 0 || slot >= kContainerSlots) return SlotLoad::kUnused;
  std::vector<uint8_t> block;
  // A missing container and an empty entry both read as absent, so they give kUnused; kFailed is
  // kept for data that is there but cannot be used.
  switch (container_.ReadBlock(slot, block)) {
    case BlockRead::kAbsent: return SlotLoad::kUnused;
    case BlockRead::kDamaged: return SlotLoad::kFailed;
    case BlockRead::kRead: break;
  }
  return ParseSlotBlock(block, FlagBytes(s), VariableBytes(s), out) ? SlotLoad::kLoaded : SlotLoad::kFailed;
}

SlotLoad CContainerSlots::LoadSlot(engine::ScriptCore& s, int32_t slot) const {
  SlotContents c;
  const SlotLoad r = ReadSlot(s, slot, c);
  if (r != SlotLoad::kLoaded) return r;
  engine::MemoryStoreFile f(std::move(c.flags)), v(std::move(c.variables));
  // A missing store passes ReadSlot with a size of 0, so it is caught here, before either Load
  // runs. A block too short for the stores has already returned above and leaves both untouched.
  if (!s.m_flags || !s.m_variables || !s.m_flags->Load(f) || !s.m_variables->Load(v)) return SlotLoad::kFailed;
  return SlotLoad::kLoaded;
}

uint32_t CContainerSlots::GetSlotOffset(int32_t slot, int32_t part, size_t flag_bytes) const {
  if (slot < 0 || slot >= kContainerSlots) return 0;
  ContainerIndex index;
  uint64_t length = 0;
  std::vector<uint8_t> block;
  // The index gives the block's place in the file, and reading the block proves that its extent is
  // valid and supplies the tables to walk.
  if (!container_.ReadIndex(index, length) || container_.ReadBlock(slot, block) != BlockRead::kRead) return 0;
  uint64_t at = 0;
  switch (part) {
    case 1:
    case 2: break;
    case 4: at = kSlotTimeSize; break;
    case 5: at = kSlotTablesAt; break;
    case 6:
    case 7:
      at = kSlotTablesAt;
      if (!SkipTables(block, at, nullptr)) return 0;
      // For a block at 1000 with empty tables and 10 flag bytes, `at` is 57656 + 20 + 10 = 57686
      // and the result is 58686.
      if (part == 7) at += flag_bytes;
      break;
    default: return 0;
  }
  // A part the block does not reach has no offset.
  return at > block.size() ? 0 : static_cast<uint32_t>(index[static_cast<size_t>(slot)] + at);
}

bool CContainerSlots::IsSlotUsed(int32_t slot) const {
  // The container also accepts the entries past the slots, so the limit is kept here. Only the
  // index is looked at: a slot with a damaged block still counts as used.
  return slot >= 0 && slot < kContainerSlots && container_.IsUsed(slot);
}

bool CContainerSlots::ReadSlotTime(int32_t slot, plat::SystemTime& out) const {
  if (slot < 0 || slot >= kContainerSlots) return false;
  std::vector<uint8_t> block;
  if (container_.ReadBlock(slot, block) != BlockRead::kRead || block.size() < kSlotTimeSize) return false;
  out = TimeAt(block.data());
  return true;
}

int32_t CContainerSlots::FindNewestSlot() const {
  const std::vector<SlotLine> lines = ReadSlotList();
  int32_t newest = -1;
  for (int32_t i = 0; i < kContainerSlots; ++i) {
    const SlotLine& l = lines[static_cast<size_t>(i)];
    // The scan goes upwards and only a strictly later time replaces the choice, so slots 2 and 7
    // with equal times give 2.
    if (l.used && (newest < 0 || SavedLater(l.time, lines[static_cast<size_t>(newest)].time))) newest = i;
  }
  return newest;
}

std::vector<SlotLine> CContainerSlots::ReadSlotList() const {
  std::vector<SlotLine> lines(kContainerSlots);
  ContainerIndex index;
  uint64_t length = 0;
  // An unreadable container still gives all thirty lines, free, so FindNewestSlot can index them
  // without a check.
  if (!container_.ReadIndex(index, length)) return lines;
  for (int32_t i = 0; i < kContainerSlots; ++i) {
    const uint64_t at = index[static_cast<size_t>(i)];
    // An entry past the file (its thumbnail included) is this slot free only.
    if (at == 0 || length < kSlotThumbnailSize || at > length - kSlotThumbnailSize) continue;
    std::vector<uint8_t> block;
    if (container_.ReadBlock(i, block) != BlockRead::kRead || block.size() < kSlotTimeSize) continue;
    SlotLine& l = lines[static_cast<size_t>(i)];
    l.used = true;
    l.time = TimeAt(block.data());
    uint64_t tables = kSlotTablesAt;
    // The caption is read as far as the block holds it.
    SkipTables(block, tables, &l.caption);
  }
  return lines;
}

}  // namespace dorva
