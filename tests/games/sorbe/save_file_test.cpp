// "SORBE.SAV" as bytes: the persistent sections the script's commands make,
// change and read on the frame with the real script, and the slot records,
// the placement rule and the malformed files over bytes in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fixtures/bytes.h"
#include "fixtures/scenario_writer.h"
#include "games/sorbe/script/save_file.h"
#include "games/sorbe/script/script_context.h"
#include "platform/files.h"
#include "script/flag_set.h"
#include "script/variable_set.h"
#include "sorbe_app_fixture.h"

namespace sorbe::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// Ops 56 and 57 take a first and a last flag, both inclusive, so 0 and 15 mean 16 flags. Ops 73
// and 74 take a position in the section, the first item in the script's own store, a count, and a
// kind byte that is 1 for variables and 0 for flags.
constexpr uint8_t kOpAllocFlags = 48, kOpSetFlag = 49, kOpSaveFlagRange = 56, kOpLoadFlagRange = 57,
                  kOpSetVariable = 65, kOpReserve = 72, kOpStoreRange = 73, kOpLoadRange = 74, kOpStartTimer = 241,
                  kOpWaitTimer = 242;
// Index 255 is the last of the 256 variables a context starts with; test scripts must leave it
// alone, since setting it to 1 ends the polling in Run.
constexpr uint16_t kDoneVariable = 255;
// S with the store sizes a SORBE context starts with (1024 flags, 256
// variables), and the sections' place in a new file.
constexpr uint64_t kSlotSize = 224 + 1024 / 8 + 4 * 256;
// The 116 header bytes are 27 slot offsets of 4 bytes each, then the flag section's offset at byte
// 108 and the variable section's at byte 112. An offset of 0 means that nothing is stored there.
constexpr uint64_t kSections = 116 + 27 * kSlotSize;
static_assert(kSlotSize == 1376 && kSections == 37268);

// Appends to the caller's writer in place. The done mark comes after the test's own ops, so seeing
// it means they have all run, and the long timer then holds the script so that its state can be
// inspected.
ScenarioWriter& Finish(ScenarioWriter& w) {
  w.Op(kOpSetVariable, Operands().U16(kDoneVariable).Val(1));
  return w.Op(kOpStartTimer, Operands().Val(600000)).Op(kOpWaitTimer);
}

// A section is its count word followed by zeroed items; `bytes` is the whole size, including the 4
// bytes of the count.
Bytes Section(uint32_t count, size_t bytes) {
  Bytes b(bytes, 0);
  fixtures::PutU32(b, 0, count);
  return b;
}

class SorbeSaveFileTest : public SorbeAppFixture {
 protected:
  SorbeSaveFileTest() { real_script_ = true; }

  // One run of the frame over START up to its last wait; the file stays
  // for the next run.
  CScriptContext& Run(ScenarioWriter w, const std::function<void(CScriptContext&)>& before = {}) {
    Finish(w);
    EXPECT_TRUE(fixtures::WriteBytes(folder_ / "QVSNR" / "START.ISF", w.Build()));
    // The earlier frame is ended before the next one is made, so a context reference returned by a
    // previous Run must not be used after this point.
    if (app_) app_->ExitInstance();
    TestSorbeApp& app = MakeApp();
    EXPECT_EQ(app.InitInstance(), 1);
    auto* s = dynamic_cast<CScriptContext*>(app.window->script());
    EXPECT_NE(s, nullptr);
    // The context exists by now but no OnIdle has run here yet, so `before` sees what construction
    // read from the save file and can still change it ahead of the test's ops.
    if (before) before(*s);
    // The loop is bounded, so a script that stops early fails the check below instead of hanging
    // the test.
    for (int i = 0; i < 400 && s->m_variables->Get(kDoneVariable) != 1; ++i) {
      app.OnIdle(0);
      platform_->clock().Sleep(17);
    }
    EXPECT_EQ(s->m_variables->Get(kDoneVariable), 1);
    return *s;
  }
  // A run whose context read `flags` as the persistent flag count at its
  // construction; the counts are put back to 0 so that op 72 acts.
  CScriptContext& RunAfterReading(ScenarioWriter w, uint32_t flags) {
    return Run(std::move(w), [flags](CScriptContext& c) {
      EXPECT_EQ(c.m_persistentFlagCount, flags) << "read at construction";
      c.SetPersistentCounts(0, 0);
    });
  }
  fs::path SavePath() const { return folder_ / "SORBE.SAV"; }
  Bytes File() const {
    Bytes b;
    plat::ReadWholeFile(SavePath(), b);
    return b;
  }
  // Has to be called before Run, because the context reads the persistent counts from the file
  // while it is constructed.
  void WriteFile(const Bytes& b) { ASSERT_TRUE(fixtures::WriteBytes(SavePath(), b)); }
  // The file op 72 makes with F = V = 2048 on a new file, as the layout has it.
  static Bytes ReservedFile(uint32_t flags, uint32_t variables) {
    Bytes b(kSections, 0);
    const uint32_t flag_at = static_cast<uint32_t>(kSections);
    // The count word plus one bit per flag, rounded up to whole bytes and then to a multiple of 4.
    // For 300 flags that is 4 + 38 = 42, padded to 44; for 16 flags 4 + 2 = 6, padded to 8. The
    // padding keeps the variable section aligned to 4 bytes relative to the flag section.
    const uint32_t flag_bytes = (4 + (flags + 7) / 8 + 3) / 4 * 4;
    fixtures::PutU32(b, 108, flag_at);
    fixtures::PutU32(b, 112, flag_at + flag_bytes);
    const Bytes f = Section(flags, flag_bytes), v = Section(variables, 4 + 4 * variables);
    b.insert(b.end(), f.begin(), f.end());
    b.insert(b.end(), v.begin(), v.end());
    return b;
  }
};

TEST_F(SorbeSaveFileTest, ReservingOnANewFileGivesTheLayoutsBytes) {
  ScenarioWriter w;
  w.Op(kOpReserve, Operands().U16(2048).U16(2048));
  CScriptContext& s = Run(w);
  // The stores a new context makes fix the slot size.
  EXPECT_EQ(s.m_flags->m_bitCount, 1024);
  EXPECT_EQ(s.m_variables->m_count, 256);
  EXPECT_EQ(s.SlotSize(), kSlotSize);
  const Bytes want = ReservedFile(2048, 2048);
  // 260 is the flag section, 4 + 2048 / 8, and 4 + 8192 is the variable section, its count and
  // 2048 values of 4 bytes.
  ASSERT_EQ(want.size(), kSections + 260 + 4 + 8192);
  EXPECT_EQ(File(), want);
  EXPECT_EQ(s.m_persistentFlagCount, 2048u);
  EXPECT_EQ(s.m_persistentVariableCount, 2048u);
  EXPECT_TRUE(BoxTexts().empty());
}

// The counts already in the file, 300 and 40, win over the 2048 asked for, and the file must come
// out byte for byte as it was.
TEST_F(SorbeSaveFileTest, ReservingAgainTakesTheStoredCounts) {
  WriteFile(ReservedFile(300, 40));
  ScenarioWriter w;
  w.Op(kOpReserve, Operands().U16(2048).U16(2048));
  CScriptContext& s = RunAfterReading(w, 300);
  EXPECT_EQ(s.m_persistentFlagCount, 300u);
  EXPECT_EQ(s.m_persistentVariableCount, 40u);
  EXPECT_EQ(File(), ReservedFile(300, 40));
}

TEST_F(SorbeSaveFileTest, ReservingAfterAFlagRangeAloneMakesBothAnew) {
  ScenarioWriter w;
  w.Op(kOpSaveFlagRange, Operands().U16(0).U16(15));
  Run(w);
  EXPECT_EQ(fixtures::U32At(File(), 108), kSections);
  // Op 56 on a new file makes only the flag section, so the variable offset stays 0.
  EXPECT_EQ(fixtures::U32At(File(), 112), 0u);
  ScenarioWriter again;
  again.Op(kOpReserve, Operands().U16(1024).U16(512));
  // Plain Run leaves the counts as construction read them. With no variable section stored, op 72
  // still acts, and the new flag section takes the old one's place at kSections instead of being
  // appended.
  CScriptContext& s = Run(again);
  EXPECT_EQ(File(), ReservedFile(1024, 512));
  EXPECT_EQ(s.m_persistentVariableCount, 512u);
}

// Op 56 writes its range as the section's record: the count becomes the
// range's, over the count op 72 reserved, in place (the file keeps its
// size, the variable section its bytes). The next start reads that count,
// and op 72 then takes it.
TEST_F(SorbeSaveFileTest, AFlagRangeSavedIntoReservedSectionsBecomesTheirStoredCount) {
  ScenarioWriter w;
  w.Op(kOpReserve, Operands().U16(2048).U16(2048));
  w.Op(kOpSetFlag, Operands().U16(3).U8(1)).Op(kOpSetFlag, Operands().U16(9).U8(1));
  w.Op(kOpSaveFlagRange, Operands().U16(0).U16(15));
  Run(w);
  Bytes want = ReservedFile(2048, 2048);
  // Flags are packed from the lowest bit up: flag 3 is bit 3 of the first byte, 0x08, and flag 9
  // is bit 1 of the second, 0x02. The variable section stays at kSections + 260 because it is
  // found through the header offset, not worked out from the new count of 16.
  fixtures::PutU32(want, kSections, 16);
  want[kSections + 4] = 0x08;
  want[kSections + 5] = 0x02;
  EXPECT_EQ(File(), want);
  ScenarioWriter again;
  again.Op(kOpReserve, Operands().U16(100).U16(100));
  CScriptContext& s = RunAfterReading(again, 16);
  EXPECT_EQ(s.m_persistentFlagCount, 16u);
  EXPECT_EQ(s.m_persistentVariableCount, 2048u);
  EXPECT_EQ(File(), want);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SorbeSaveFileTest, LoadingAFlagRangeWithoutAFileClearsIt) {
  ScenarioWriter w;
  // Flag 11 lies just past the loaded range 0 to 10, so it shows that the clearing stops at the
  // inclusive end.
  w.Op(kOpSetFlag, Operands().U16(4).U8(1)).Op(kOpSetFlag, Operands().U16(11).U8(1));
  w.Op(kOpLoadFlagRange, Operands().U16(0).U16(10));
  CScriptContext& s = Run(w);
  EXPECT_FALSE(s.m_flags->TestBit(4));
  EXPECT_TRUE(s.m_flags->TestBit(11));
  EXPECT_FALSE(fs::exists(SavePath()));
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SorbeSaveFileTest, StoringARangeChangesExactlyItsPositionsAndLoadingReadsThemBack) {
  WriteFile(ReservedFile(64, 8));
  const Bytes before = File();
  // 64 flags make a flag section of 4 + 8 = 12 bytes, so the variable section starts 12 bytes
  // after it. Position p of the variables is then at variable_at + 4 + 4 * p.
  const size_t flag_at = kSections, variable_at = kSections + 12;
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(10).Val(0x112233)).Op(kOpSetVariable, Operands().U16(11).Val(-5));
  // Variables 10 and 11 go to positions 2 and 3, which are bytes 12 to 19 of the variable section.
  w.Op(kOpStoreRange, Operands().Val(2).Val(10).Val(2).U8(1));
  w.Op(kOpSetFlag, Operands().U16(0).U8(1)).Op(kOpSetFlag, Operands().U16(1).U8(1));
  w.Op(kOpStoreRange, Operands().Val(3).Val(0).Val(2).U8(0));
  // At or beyond the count, with a negative position, with no count: nothing.
  w.Op(kOpStoreRange, Operands().Val(8).Val(10).Val(1).U8(1));
  w.Op(kOpStoreRange, Operands().Val(-1).Val(10).Val(1).U8(1));
  w.Op(kOpStoreRange, Operands().Val(0).Val(10).Val(0).U8(1));
  // Reads positions 2 to 6 into variables 20 to 24; only the first two were stored, so the rest
  // come back as 0.
  w.Op(kOpLoadRange, Operands().Val(2).Val(20).Val(5).U8(1));
  // Both get the value 9 first, so a refused load can be told from one that read a zero.
  w.Op(kOpSetVariable, Operands().U16(30).Val(9)).Op(kOpSetVariable, Operands().U16(31).Val(9));
  w.Op(kOpLoadRange, Operands().Val(8).Val(30).Val(1).U8(1));
  w.Op(kOpLoadRange, Operands().Val(-2).Val(31).Val(1).U8(1));
  w.Op(kOpLoadRange, Operands().Val(3).Val(100).Val(3).U8(0));
  CScriptContext& s = Run(w);
  const Bytes after = File();
  ASSERT_EQ(after.size(), before.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) changed.push_back(i);
  // Seven variable bytes change, not eight: 0x112233 is stored as 33 22 11 00 and its top byte was
  // already 0, while -5 is FB FF FF FF and changes all four. Flags 0 and 1 go to positions 3 and
  // 4, which share one byte as 0x08 + 0x10 = 0x18.
  const std::vector<size_t> want = {flag_at + 4,         variable_at + 12, variable_at + 13, variable_at + 14,
                                    variable_at + 16, variable_at + 17, variable_at + 18, variable_at + 19};
  EXPECT_EQ(changed, want);
  EXPECT_EQ(after[flag_at + 4], 0x18);
  EXPECT_EQ(s.m_variables->Get(20), 0x112233);
  EXPECT_EQ(s.m_variables->Get(21), -5);
  EXPECT_EQ(s.m_variables->Get(22), 0) << "position 4 holds 0";
  EXPECT_EQ(s.m_variables->Get(30), 9) << "at the count: nothing read";
  EXPECT_EQ(s.m_variables->Get(31), 9) << "a negative position: nothing read";
  EXPECT_TRUE(s.m_flags->TestBit(100) && s.m_flags->TestBit(101) && !s.m_flags->TestBit(102));
  EXPECT_TRUE(BoxTexts().empty());
}

// The section for 16 flags is 8 bytes long, while 1024 flags need 4 + 128 = 132. Written in place,
// the record would run over the variable section, so it goes to the end of the file and the
// header's flag offset is moved to it.
TEST_F(SorbeSaveFileTest, AFlagRangeLargerThanItsSectionLeavesTheVariableSectionIntact) {
  WriteFile(ReservedFile(16, 4));
  const Bytes before = File();
  ScenarioWriter w;
  w.Op(kOpSetFlag, Operands().U16(1000).U8(1));
  w.Op(kOpSaveFlagRange, Operands().U16(0).U16(1023));
  Run(w);
  const Bytes after = File();
  ASSERT_EQ(after.size(), before.size() + 4 + 128);
  // The comparison starts at 116 because the header changes: its flag offset now points to the
  // appended record.
  EXPECT_TRUE(std::equal(before.begin() + 116, before.end(), after.begin() + 116)) << "both sections as they were";
  EXPECT_EQ(fixtures::U32At(after, 108), before.size()) << "the record at the file's end";
  EXPECT_EQ(fixtures::U32At(after, before.size()), 1024u);
  // Flag 1000 is bit 0 of byte 125, as 1000 = 125 * 8.
  EXPECT_EQ(after[before.size() + 4 + 125], 0x01) << "flag 1000";
}

TEST_F(SorbeSaveFileTest, ASlotSavedAfterTheFlagsGrewGoesToTheEndAndLeavesTheSections) {
  WriteFile(ReservedFile(2048, 2048));
  const Bytes before = File();
  ScenarioWriter w;
  w.Op(kOpAllocFlags, Operands().U16(4095));
  CScriptContext& s = Run(w);
  // 4095 flags take 512 bytes in place of the 128 a context starts with.
  const uint64_t grown = kSlotSize - 128 + 512;
  ASSERT_EQ(s.SlotSize(), grown);
  // Slot 24's place at the grown size lies inside the file, over the sections.
  ASSERT_LT(116 + 24 * grown, before.size());
  ASSERT_GT(116 + 25 * grown, kSections);
  ASSERT_TRUE(s.WriteSlotRecord(24, {}));
  const Bytes after = File();
  ASSERT_EQ(after.size(), before.size() + grown);
  EXPECT_TRUE(std::equal(before.begin() + 116, before.end(), after.begin() + 116));
  EXPECT_EQ(fixtures::U32At(after, 4 * 24), before.size());
  SlotRecord r;
  // Slot 24 is no longer at its computed place, so reading it back works only through the offset
  // in the header.
  ASSERT_TRUE(s.ReadSlotRecord(24, r));
  EXPECT_EQ(r.flags.size(), 512u);
}

TEST_F(SorbeSaveFileTest, OffsetsPastTheEndGiveTheCommandsMessages) {
  struct Case {
    const char* what;
    Operands operands;
    uint8_t op;
    const char* message;  // null: none
  };
  const std::vector<Case> cases = {
      {"reserve", Operands().U16(16).U16(16), kOpReserve, "保存領域の確保に失敗しました。"},
      {"save a flag range", Operands().U16(0).U16(7), kOpSaveFlagRange, "フラグの保存に失敗しました。"},
      {"store a range", Operands().Val(0).Val(0).Val(1).U8(1), kOpStoreRange, "フラグ・変数の保存に失敗しました。"},
      {"load a range", Operands().Val(0).Val(0).Val(1).U8(0), kOpLoadRange, "フラグ・変数のロードに失敗しました。"},
      {"load a flag range", Operands().U16(0).U16(7), kOpLoadFlagRange, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A bare header whose two section offsets both point far past its 116 bytes.
    Bytes bad(116, 0);
    fixtures::PutU32(bad, 108, 0xFFFFFFF0);
    fixtures::PutU32(bad, 112, 0xFFFFFFF0);
    WriteFile(bad);
    ScenarioWriter w;
    // Flag 3 is set beforehand so that the flag range load, which reports no message, can be seen
    // to clear it.
    w.Op(kOpSetFlag, Operands().U16(3).U8(1));
    w.Op(c.op, c.operands);
    CScriptContext& s = Run(w);
    std::vector<std::string> want;
    if (c.message) want.push_back(engine::Sjis(c.message));
    EXPECT_EQ(BoxTexts(), want);
    EXPECT_EQ(File(), bad) << "nothing written";
    if (c.op == kOpLoadFlagRange) EXPECT_FALSE(s.m_flags->TestBit(3));
  }
}

// --- Over bytes in memory ------------------------------------------------------------

// A file in memory that remembers the offsets written, in order.
class RecordingBackend final : public engine::SaveFileBackend {
 public:
  explicit RecordingBackend(Bytes b) : mem_(std::move(b)) {}
  bool ReadAt(uint64_t o, void* out, size_t n) override { return mem_.ReadAt(o, out, n); }
  // The offset is noted before the write is passed on, so `writes` holds attempts in call order.
  bool WriteAt(uint64_t o, const void* d, size_t n) override {
    writes.push_back(o);
    return mem_.WriteAt(o, d, n);
  }
  uint64_t Length() override { return mem_.Length(); }
  bool Flush() override { return true; }
  // Returns a reference to the live bytes; a test that compares before and after has to take a
  // copy first.
  const Bytes& bytes() const { return mem_.bytes; }
  std::vector<uint64_t> writes;

 private:
  engine::MemorySaveBackend mem_;
};

// Each field is filled from `mark` in a different way, so mixed-up slots or fields show: mark 3
// gives info bytes of 3, flag bytes of 0x59 and variables of -3. The positions are the same for
// every mark. The default sizes match kSlotSize.
SlotRecord Record(uint8_t mark, size_t flag_bytes = 128, size_t variables = 256) {
  SlotRecord r;
  r.time = plat::SystemTime{2026, 12, 3, 16, 13, 45, 7, 250};
  r.info.fill(mark);
  r.flags.assign(flag_bytes, static_cast<uint8_t>(mark ^ 0x5A));
  r.variables.assign(variables, -static_cast<int32_t>(mark));
  for (size_t i = 0; i < r.positions.size(); ++i)
    r.positions[i] = plat::Point{static_cast<int32_t>(i * 10), -static_cast<int32_t>(i)};
  return r;
}

TEST(SorbeSlotRecordTest, RoundTripsAndKeepsTheNeighboursAndTheSections) {
  RecordingBackend f(Bytes(kSections, 0));
  ASSERT_TRUE(ReserveSections(f, kSlotSize, 2048, 2048));
  ASSERT_TRUE(WriteSlot(f, 4, Record(4)));
  const Bytes before = f.bytes();
  // Drops the offsets recorded during the setup, leaving those of the two writes under test.
  f.writes.clear();
  ASSERT_TRUE(WriteSlot(f, 3, Record(3)));
  ASSERT_TRUE(WriteSlot(f, 0, Record(9)));
  const Bytes after = f.bytes();
  ASSERT_EQ(after.size(), before.size());
  const size_t slot4 = 116 + 4 * kSlotSize;
  EXPECT_TRUE(std::equal(before.begin() + slot4, before.end(), after.begin() + slot4)) << "slot 4 and the sections";
  EXPECT_EQ(fixtures::U32At(after, 112), fixtures::U32At(before, 112));
  EXPECT_EQ(fixtures::U32At(after, 12), 116 + 3 * kSlotSize);
  // The order matters: while the record is being written, the header entry of these empty slots is
  // still 0, so a write cut short leaves the slot reading as empty instead of pointing at a
  // partial record.
  EXPECT_EQ(f.writes, (std::vector<uint64_t>{116 + 3 * kSlotSize, 0, 116, 0})) << "each record before its header";
  SlotRecord back;
  ASSERT_TRUE(ReadSlot(f, 3, 128, 256, back));
  EXPECT_EQ(back.Encode(), Record(3).Encode());
  EXPECT_EQ(back.positions[5].x, 50);
  EXPECT_EQ(back.time.milliseconds, 250);
  EXPECT_FALSE(ReadSlot(f, 5, 128, 256, back)) << "an empty slot";
}

TEST(SorbeSaveFileBytesTest, MalformedFilesReadAsNothingStored) {
  Bytes good(kSections, 0);
  {
    engine::MemorySaveBackend f(good);
    // 16 flags and 8 variables give sections of 8 and 36 bytes, so the variable count sits at
    // kSections + 8.
    ASSERT_TRUE(ReserveSections(f, kSlotSize, 16, 8));
    good = f.bytes;
  }
  auto with = [&good](size_t at, uint32_t v) {
    Bytes b = good;
    fixtures::PutU32(b, at, v);
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    uint16_t flag_count;  // what the count reader still finds
  };
  // A bad offset for either section makes both counts read as 0, while a bad slot offset leaves
  // the counts readable. In the fourth case only 2 bytes remain at the variable offset, too few
  // for the count word; in the last, the flag count itself is cut.
  const std::vector<Case> cases = {
      {"empty", {}, 0},
      {"shorter than its header", Bytes(good.begin(), good.begin() + 100), 0},
      {"flag section past the end", with(108, 0xFFFFFFF0), 0},
      {"variable section past the end", with(112, static_cast<uint32_t>(good.size()) - 2), 0},
      {"a slot past the end", with(0, static_cast<uint32_t>(good.size()) + 1), 16},
      {"the file cut inside the sections", Bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(kSections) + 2),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::MemorySaveBackend f(c.bytes);
    EXPECT_EQ(ReadSavedCount(f, false), c.flag_count);
    EXPECT_EQ(ReadSavedCount(f, true), c.flag_count ? 8 : 0);
    engine::CFlagSet flags(64);
    flags.SetBit(3, 1);
    // The range ends up clear in every case, though for two reasons: with a usable section the
    // stored flags are zeros, otherwise the load clears the range itself.
    LoadFlagRange(&f, flags, 0, 7);
    EXPECT_FALSE(flags.TestBit(3)) << "the range cleared";
    SlotRecord r;
    EXPECT_FALSE(ReadSlot(f, 0, 8, 4, r));
  }
  // Huge stored counts: the low 16 bits, and reads bounded by the stores.
  Bytes huge = with(kSections, 0xFFFFFFFF);
  fixtures::PutU32(huge, kSections + 8, 0x12345678);
  engine::MemorySaveBackend f(huge);
  EXPECT_EQ(ReadSavedCount(f, false), 0xFFFF);
  EXPECT_EQ(ReadSavedCount(f, true), 0x5678);
  engine::CFlagSet flags(64);
  engine::CVariableSet variables(16);
  LoadFlagRange(&f, flags, 0, 63);
  // The count and the stored count passed here are far larger than both the 16 variables and the
  // file, and the call still has to end with kDone.
  EXPECT_EQ(PersistentRange(f, false, 1, 0, 0, 1000000, 0x12345678, flags, variables), SectionResult::kDone);
  // A third argument of 2 gives kFailed, where 0 and 1 give kDone in the other calls.
  EXPECT_EQ(PersistentRange(f, false, 2, 0, 0, 1, 10, flags, variables), SectionResult::kFailed);
  // Items below 0: nothing, however large the stored count makes the range.
  variables.Set(0, 5);
  // INT32_MIN + INT32_MAX is -1, so this range ends below item 0. The next one, 64 items from -8,
  // would reach item 0, yet variable 0 must keep its 5.
  EXPECT_EQ(PersistentRange(f, false, 1, 0, INT32_MIN, INT32_MAX, 0x12345678, flags, variables), SectionResult::kDone);
  EXPECT_EQ(PersistentRange(f, true, 0, 0, -8, 64, 0x12345678, flags, variables), SectionResult::kDone);
  EXPECT_EQ(variables.Get(0), 5);
  // The start and the count add up to more than an int32_t can hold, so the bounds check must not
  // depend on a 32-bit sum.
  EXPECT_EQ(PersistentRange(f, true, 0, 0, INT32_MAX, INT32_MAX, INT32_MAX, flags, variables), SectionResult::kDone);
}

TEST(SorbeSaveFileBytesTest, CreatingWritesTheHeaderAndSlotsAsZeros) {
  // The process id in the folder name keeps test processes that run at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("vn_sorbe_save_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The same path is created again for each slot size, giving files of 143, 386 and 37268 bytes;
  // each must have exactly its own length and hold only zeros.
  for (uint64_t slot : {uint64_t{1}, uint64_t{10}, kSlotSize}) {
    ASSERT_TRUE(CreateSaveFile(dir / "SORBE.SAV", slot));
    Bytes b;
    ASSERT_TRUE(plat::ReadWholeFile(dir / "SORBE.SAV", b));
    EXPECT_EQ(b, Bytes(116 + 27 * slot, 0));
  }
  // The last file created has zero section offsets and the other path does not exist; both read as
  // a count of 0.
  EXPECT_EQ(ReadSavedFlagCount(dir / "SORBE.SAV"), 0);
  EXPECT_EQ(ReadSavedVariableCount(dir / "missing.SAV"), 0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sorbe::testing
