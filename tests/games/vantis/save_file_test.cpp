// "VANTIS.SAV" as bytes: the layout the persistent sections and slots take
// with VANTIS's context on SORBE's frame, the commands on it, and the
// placement rule on VANTIS's layout.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/bytes.h"
#include "games/sorbe/script/save_file.h"
#include "platform/files.h"
#include "script/flag_set.h"
#include "script/variable_set.h"
#include "vantis_script_fixture.h"

namespace vantis::testing {
namespace {

using fixtures::Bytes;

// Ops 56 and 57 take a first and a last flag index; ops 73 and 74 take a position in the section,
// a first variable, a count and a kind byte, where 1 means variables.
constexpr uint8_t kOpAllocFlags = 48, kOpSetFlag = 49, kOpSaveFlagRange = 56, kOpLoadFlagRange = 57,
                  kOpAllocVariables = 64, kOpReserve = 72, kOpStoreRange = 73, kOpLoadRange = 74;
// S with a new context's stores (1024 flags, 256 variables), and the
// sections' place in a new file.
constexpr uint64_t kSlotSize = 57864 + 1024 / 8 + 4 * 256;
// The header is thirty 4-byte slot offsets (slot n's at byte 4n), then the flag section's offset
// at 120 and the variable section's at 124. After 30 slot places of 59016 bytes the sections begin
// at 1770608.
constexpr uint64_t kSections = 128 + 30 * kSlotSize;
static_assert(kSlotSize == 59016);

// Each case puts a file in place or starts without one, runs a scenario through VANTIS's context
// and compares the bytes on disk.
class VantisSaveFileTest : public VantisScriptTest {
 protected:
  fs::path SavePath() const { return folder_ / "VANTIS.SAV"; }
  Bytes File() const {
    Bytes b;
    plat::ReadWholeFile(SavePath(), b);
    return b;
  }
  // Returns void because ASSERT_TRUE leaves its function without a value when it fails.
  void WriteFile(const Bytes& b) { ASSERT_TRUE(fixtures::WriteBytes(SavePath(), b)); }
  // The file op 72 makes with F flags and V variables on a new file with
  // the slot size S.
  static Bytes ReservedFile(uint64_t slot_size, uint32_t flags, uint32_t variables) {
    const uint64_t sections = 128 + 30 * slot_size;
    // Header and slot area stay zero apart from the two section offsets: a slot offset of 0 stands
    // for a slot not yet written.
    Bytes b(static_cast<size_t>(sections), 0);
    // The count word and the flag bits, rounded up to a multiple of 4: 2048 flags take 4 + 256 =
    // 260 bytes, 16 flags take 4 + 2, padded to 8.
    const uint32_t flag_bytes = (4 + (flags + 7) / 8 + 3) / 4 * 4;
    fixtures::PutU32(b, 120, static_cast<uint32_t>(sections));
    fixtures::PutU32(b, 124, static_cast<uint32_t>(sections + flag_bytes));
    Bytes f(flag_bytes, 0), v(4 + 4 * static_cast<size_t>(variables), 0);
    fixtures::PutU32(f, 0, flags);
    fixtures::PutU32(v, 0, variables);
    b.insert(b.end(), f.begin(), f.end());
    b.insert(b.end(), v.begin(), v.end());
    return b;
  }
};

TEST_F(VantisSaveFileTest, ANewContextsStoresFixTheSlotSizeAndTheSectionsPlace) {
  ScenarioWriter w;
  // The persistent counts differ from the context's own 1024 and 256 on purpose: the sections'
  // place follows from the slot size, not from what op 72 reserves.
  w.Op(kOpReserve, Operands().U16(2048).U16(2048));
  Finish(w);
  CScriptContext& s = Run(w);
  EXPECT_EQ(s.m_flags->m_bitCount, 1024);
  EXPECT_EQ(s.m_variables->m_count, 256);
  EXPECT_EQ(s.SlotSize(), kSlotSize);
  EXPECT_EQ(File(), ReservedFile(kSlotSize, 2048, 2048));
  EXPECT_EQ(fixtures::U32At(File(), 120), kSections);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(VantisSaveFileTest, ReservingWithStoresOf2048GivesTheLayoutsBytesAndAgainTheStoredCounts) {
  ScenarioWriter w;
  // The highest index: 2048 of each.
  w.Op(kOpAllocFlags, Operands().U16(2047)).Op(kOpAllocVariables, Operands().U16(2047));
  w.Op(kOpReserve, Operands().U16(2048).U16(2048));
  Finish(w);
  CScriptContext& s = Run(w);
  const Bytes file = File();
  // 57864 + 2048 / 8 + 4 * 2048 = 66312, so the sections start at 128 + 30 * 66312 = 1989488 and
  // the variables 260 bytes later.
  EXPECT_EQ(s.SlotSize(), 66312u);
  EXPECT_EQ(file.size(), 1997944u);
  EXPECT_EQ(fixtures::U32At(file, 120), 1989488u);
  EXPECT_EQ(fixtures::U32At(file, 124), 1989748u);
  EXPECT_EQ(fixtures::U32At(file, 1989488), 2048u);
  EXPECT_EQ(fixtures::U32At(file, 1989748), 2048u);
  EXPECT_TRUE(std::all_of(file.begin() + 1989492, file.begin() + 1989748, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(file.begin() + 1989752, file.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(file, ReservedFile(66312, 2048, 2048));
  // The next start reads the counts; op 72 then keeps them.
  ScenarioWriter again;
  // Smaller counts than the stored ones, so a reservation that took its operands would show in the
  // counts and in the file.
  again.Op(kOpReserve, Operands().U16(100).U16(10));
  Finish(again);
  CScriptContext& t = Run(again, [](CScriptContext& c) {
    EXPECT_EQ(c.m_persistentFlagCount, 2048u);
    EXPECT_EQ(c.m_persistentVariableCount, 2048u);
    // Clearing the counts leaves the file as the one place from which op 72 can get 2048 back.
    c.SetPersistentCounts(0, 0);
  });
  EXPECT_EQ(t.m_persistentFlagCount, 2048u);
  EXPECT_EQ(t.m_persistentVariableCount, 2048u);
  EXPECT_EQ(File(), file);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(VantisSaveFileTest, FlagAndVariableRangesRoundTrip) {
  WriteFile(ReservedFile(kSlotSize, 64, 8));
  ScenarioWriter w;
  w.Op(kOpSetFlag, Operands().U16(3).U8(1)).Op(kOpSetFlag, Operands().U16(9).U8(1));
  w.Op(kOpSaveFlagRange, Operands().U16(0).U16(15));
  w.Op(kOpSetFlag, Operands().U16(3).U8(0)).Op(kOpSetFlag, Operands().U16(9).U8(0));
  // Flag 12 is set after the save, so the load has to clear bits as well as set them.
  w.Op(kOpSetFlag, Operands().U16(12).U8(1));
  w.Op(kOpLoadFlagRange, Operands().U16(0).U16(15));
  w.Op(kOpSetVariable, Operands().U16(10).Val(0x112233)).Op(kOpSetVariable, Operands().U16(11).Val(-5));
  // Variables 10 and 11 go to positions 2 and 3 of the section's 8, and come back into 20 and 21.
  // The values need more than two bytes and a sign, so a narrowed or unsigned copy would fail.
  w.Op(kOpStoreRange, Operands().Val(2).Val(10).Val(2).U8(1));
  w.Op(kOpLoadRange, Operands().Val(2).Val(20).Val(2).U8(1));
  // A negative position or first item, or no count: nothing.
  w.Op(kOpSetVariable, Operands().U16(30).Val(9));
  w.Op(kOpLoadRange, Operands().Val(-1).Val(30).Val(1).U8(1));
  w.Op(kOpLoadRange, Operands().Val(2).Val(-30).Val(1).U8(1));
  w.Op(kOpLoadRange, Operands().Val(2).Val(30).Val(0).U8(1));
  Finish(w);
  CScriptContext& s = Run(w);
  EXPECT_TRUE(s.m_flags->TestBit(3) && s.m_flags->TestBit(9) && !s.m_flags->TestBit(12));
  EXPECT_EQ(s.m_variables->Get(20), 0x112233);
  EXPECT_EQ(s.m_variables->Get(21), -5);
  EXPECT_EQ(s.m_variables->Get(30), 9);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(VantisSaveFileTest, LoadingARangeOfAnotherKindShowsVantisText) {
  WriteFile(ReservedFile(kSlotSize, 64, 8));
  ScenarioWriter w;
  // Kind 2 in place of 1; the load reports it with the same message box text as a failed save.
  w.Op(kOpLoadRange, Operands().Val(0).Val(0).Val(1).U8(2));
  Finish(w);
  Run(w);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{engine::Sjis("フラグ・変数の保存に失敗しました。")});
}

// --- The placement on VANTIS's layout -------------------------------------------------

sorbe::SlotRecord Record(uint8_t fill, size_t flag_bytes = 128, size_t variables = 256) {
  sorbe::SlotRecord r;
  r.info.fill(fill);
  r.thumbnail.assign(57640, fill);
  r.flags.assign(flag_bytes, fill);
  r.variables.assign(variables, fill);
  return r;
}

TEST(VantisSaveLayout, SlotsGoToTheirPlacesAndTheSectionsStay) {
  const sorbe::OffsetFileLayout& l = VantisSaveLayout();
  EXPECT_EQ(l.HeaderSize(), 128u);
  EXPECT_EQ(l.HeaderSize(true), 4u);
  EXPECT_EQ(l.SlotSize(128, 256), kSlotSize);
  struct Case {
    int32_t slot;
    bool written;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{17, true}, Case{29, true}, Case{30, false},
                        Case{-1, false}}) {
    SCOPED_TRACE(c.slot);
    // The backend already reaches to kSections, so the reservation puts the sections directly
    // behind the slot area.
    engine::MemorySaveBackend f(Bytes(static_cast<size_t>(kSections), 0));
    ASSERT_TRUE(sorbe::ReserveSections(f, kSlotSize, 1024, 256, l));
    // A stored neighbour gives the comparison below a real record to protect, besides the
    // sections.
    ASSERT_TRUE(sorbe::WriteSlot(f, 3 == c.slot ? 4 : 3, Record(3), l));
    const Bytes before = f.bytes;
    EXPECT_EQ(sorbe::WriteSlot(f, c.slot, Record(0x5A), l), c.written);
    // A refused slot must leave the bytes alone, and the offset arithmetic below is meaningless
    // for -1 or 30.
    if (!c.written) {
      EXPECT_EQ(f.bytes, before);
      continue;
    }
    // Slot 17 starts at 128 + 17 * 59016 = 1003400; slot 29 starts at 1711592 and ends at 1770608,
    // exactly where the sections begin.
    const uint64_t at = 128 + static_cast<uint64_t>(c.slot) * kSlotSize;
    EXPECT_EQ(fixtures::U32At(f.bytes, 4 * static_cast<size_t>(c.slot)), at);
    ASSERT_EQ(f.bytes.size(), before.size()) << "in its place";
    // Two places may change: the slot's own record and its 4-byte header entry, for slot 17 bytes
    // 68 to 71. The loop stops at the first other difference to keep the failure output short.
    for (size_t i = 0; i < f.bytes.size(); ++i)
      if (i < at || i >= at + kSlotSize)
        if (i / 4 != static_cast<size_t>(c.slot) && f.bytes[i] != before[i]) {
          ADD_FAILURE() << "byte " << i << " changed";
          break;
        }
    sorbe::SlotRecord back;
    ASSERT_TRUE(sorbe::ReadSlot(f, c.slot, 128, 256, back, l));
    EXPECT_EQ(back.thumbnail, Record(0x5A).thumbnail);
    EXPECT_EQ(back.variables, Record(0x5A).variables);
  }
}

TEST_F(VantisSaveFileTest, ASlotSavedAfterTheFlagsGrewGoesToTheEndAndLeavesTheSections) {
  WriteFile(ReservedFile(kSlotSize, 2048, 2048));
  const Bytes before = File();
  ScenarioWriter w;
  w.Op(kOpAllocFlags, Operands().U16(4095));
  Finish(w);
  CScriptContext& s = Run(w);
  // 4096 flags take 512 bytes in place of 128, so S becomes 59400. Slot 29's own place would then
  // run from 1722728 to 1782128, across the sections at 1770608.
  const uint64_t grown = kSlotSize - 128 + 512;
  ASSERT_EQ(s.SlotSize(), grown);
  ASSERT_TRUE(s.WriteSlotRecord(29, {}));
  const Bytes after = File();
  ASSERT_EQ(after.size(), before.size() + grown);
  // The comparison skips the 128 header bytes because slot 29's entry there has to change.
  EXPECT_TRUE(std::equal(before.begin() + 128, before.end(), after.begin() + 128)) << "the sections as they were";
  EXPECT_EQ(fixtures::U32At(after, 4 * 29), before.size());
  EXPECT_EQ(fixtures::U32At(after, 120), kSections);
}

TEST_F(VantisSaveFileTest, ASlotThatWouldReachIntoTheSlotBelowGoesToTheEnd) {
  WriteFile(ReservedFile(kSlotSize, 2048, 2048));
  ScenarioWriter w;
  Finish(w);
  CScriptContext& s = Run(w);
  ASSERT_TRUE(s.WriteSlotRecord(3, {}));
  ASSERT_EQ(fixtures::U32At(File(), 12), 128 + 3 * kSlotSize);
  // Fewer flags: slot 4's own place now lies inside slot 3's record.
  s.m_flags = std::make_unique<engine::CFlagSet>(8);
  // With the flags in a single byte S is 58889 and slot 4's place is 235684, while slot 3's
  // record, written at the old size, fills 177176 to 236192.
  ASSERT_LT(s.SlotSize(), kSlotSize);
  const Bytes before = File();
  ASSERT_TRUE(s.WriteSlotRecord(4, {}));
  const Bytes after = File();
  EXPECT_EQ(fixtures::U32At(after, 16), before.size());
  EXPECT_TRUE(std::equal(before.begin() + 128, before.end(), after.begin() + 128)) << "slot 3 and the sections kept";
}

TEST_F(VantisSaveFileTest, AFlagRangeLargerThanItsSectionLeavesTheVariableSectionIntact) {
  // 16 flags give a section of 8 bytes with the variable section right behind it, so the 1024-flag
  // range has no room to grow in place.
  WriteFile(ReservedFile(kSlotSize, 16, 4));
  const Bytes before = File();
  ScenarioWriter w;
  w.Op(kOpSetFlag, Operands().U16(1000).U8(1));
  w.Op(kOpSaveFlagRange, Operands().U16(0).U16(1023));
  Finish(w);
  Run(w);
  const Bytes after = File();
  // The new flag record is a count word and 1024 / 8 = 128 bytes of bits.
  ASSERT_EQ(after.size(), before.size() + 4 + 128);
  EXPECT_TRUE(std::equal(before.begin() + 128, before.end(), after.begin() + 128)) << "both sections as they were";
  EXPECT_EQ(fixtures::U32At(after, 120), before.size()) << "the record at the file's end";
  EXPECT_EQ(fixtures::U32At(after, 124), fixtures::U32At(before, 124));
  // Flag 1000 is bit 0 of byte 1000 / 8 = 125, counted after the 4-byte count.
  EXPECT_EQ(after[before.size() + 4 + 125], 0x01) << "flag 1000";
}

TEST(VantisSaveLayout, ShortAndGarbledFilesCountAsNothingStored) {
  const sorbe::OffsetFileLayout& l = VantisSaveLayout();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes big_count(256, 0);
  fixtures::PutU32(big_count, 120, 128);
  fixtures::PutU32(big_count, 124, 132);
  // 0x10000 is the first count that no longer fits in 16 bits; both sections carry it, so both
  // reads are tested.
  fixtures::PutU32(big_count, 128, 0x10000);
  fixtures::PutU32(big_count, 132, 0x10000);
  Bytes past(256, 0);
  // A 4-byte count at 254 would end at 258, beyond the 256 bytes. The other section's offset is in
  // range and finds a count of zero.
  fixtures::PutU32(past, 120, 254);
  fixtures::PutU32(past, 124, 128);
  for (const Case& c : {Case{"empty", {}}, Case{"short header", Bytes(127, 0)}, Case{"count above 16 bits", big_count},
                        Case{"section past the end", past}}) {
    SCOPED_TRACE(c.what);
    engine::MemorySaveBackend f(c.bytes);
    EXPECT_EQ(sorbe::ReadSavedCount(f, false, l), 0);
    EXPECT_EQ(sorbe::ReadSavedCount(f, true, l), 0);
  }
}

}  // namespace
}  // namespace vantis::testing
