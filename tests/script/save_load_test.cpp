// The script's save and load (opcode 239), the slot records it writes and
// reads, and the persistent records (opcodes 56, 57, 72-74), on the real
// save file in memory.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fixtures/save_writer.h"
#include "script_fixture.h"
#include "storage/archive_set.h"

namespace engine::testing {
namespace {

using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// The tests run small scenarios or call the save methods directly, then look at the outcome from
// two sides: the script's flags, variables and message boxes, and the raw bytes behind the save
// file. Records are placed in the order they are first written, starting at kRecords, so expected
// offsets are sums of earlier record sizes and do not follow slot numbers. Directory entries 0 to
// 49 belong to the slots, 50 to the persistent flags, 51 to the persistent variables and 52 to the
// second flag set. Tests that need a damaged or reopened file build another CSaveFile on a copy of
// the bytes and link it with Connect.
constexpr uint32_t kRecords = 6736;
// Flags take one bit each, 2048 / 8 = 256 bytes, and variables four bytes each, 8192 bytes.
// Raising the flag count makes the record longer, so this size holds just for the default counts.
constexpr uint32_t kSlot = 29448;  // 2048 flags, 2048 variables

// Reads a little-endian value, so the bytes 34 12 00 00 give 0x1234. The checked at() throws past
// the end, which fails the test instead of reading stray memory.
uint32_t U32At(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
         static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}

// A context that counts the option values it is given.
class CountingContext : public CScriptContext {
 public:
  using CScriptContext::CScriptContext;
  // The base method is not called, so the count is the sole effect and no option value changes the
  // variables a test compares.
  void ApplyOptionValuesToVariables() override { ++applied; }
  int applied = 0;
};

class SaveLoadTest : public ScriptFixture {
 protected:
  // Does by hand what a test needs to run its own context class: the scenario files are written
  // before the set is opened on their folder, the set is moved into the context, and the links are
  // connected before anything runs. An entry named START in others is replaced.
  std::unique_ptr<CountingContext> StartCounting(const Bytes& start, std::map<std::string, Bytes> others = {}) {
    others["START"] = start;
    WriteScenarios(others);
    auto set = std::make_unique<CArchiveSet>();
    set->Open(folder_.path(), "ISF", "ISF");
    auto s = std::make_unique<CountingContext>(std::move(set));
    s->Connect(stand_ins_.Links());
    return s;
  }
  Bytes& File() { return stand_ins_.save_bytes->bytes; }
  // A scenario "LOAD" that copies variable 5 into variable 6.
  std::map<std::string, Bytes> Load() {
    ScenarioWriter w;
    // LOAD runs after a slot has been loaded, so variable 6 tells whether the saved values were
    // already in place when its first instruction ran.
    w.Op(65, Operands().U16(6).Var(5)).Op(0);
    return {{"LOAD", w.Build()}};
  }
  static Operands Save(int32_t slot, int32_t layer = -1) { return Operands().U8(1).Val(slot).Val(layer); }
  static Operands LoadSlot(int32_t slot) { return Operands().U8(2).Val(slot); }
};

TEST_F(SaveLoadTest, ASlotRecordIsByteExact) {
  ScenarioWriter w;
  w.Op(239, Save(3, 2)).Op(0);
  auto s = Start(w.Build());
  // The bits are the first, one in the second byte and the last, with the lowest bit of a byte
  // first: flag 9 is bit 1 of byte 1, so 0x02, and flag 2047 is bit 7 of byte 255, so 0x80.
  s->m_flags->SetBit(0, 1);
  s->m_flags->SetBit(9, 1);
  s->m_flags->SetBit(2047, 1);
  s->m_variables->Set(0, 1);
  s->m_variables->Set(5, -7);
  s->m_variables->Set(2047, INT_MIN);
  const std::string title = Sjis("第一章");
  s->SetSaveTitle(title);
  s->SetSaveText("text");
  stand_ins_.layers.thumbnail_byte = 0x5A;
  platform_->vclock().Set(3723456);  // 1:02:03.456 on the first day
  ASSERT_GT(RunToEnd(*s), 0);

  fixtures::SlotFields want;
  // The fields are year, month, day of the week, day, hour, minute, second and millisecond. The 6
  // is Saturday, counting from Sunday as 0, which is what 1 January 2000 was.
  const uint16_t time[8] = {2000, 1, 6, 1, 1, 2, 3, 456};
  std::copy(std::begin(time), std::end(time), want.time);
  want.thumb_byte = 0x5A;
  want.title = title;
  want.text = "text";
  want.flags = Bytes(256, 0);
  want.flags[0] = 0x01;
  want.flags[1] = 0x02;
  want.flags[255] = 0x80;
  want.variables.assign(2048, 0);
  want.variables[0] = 1;
  want.variables[5] = -7;
  want.variables[2047] = INT_MIN;
  const Bytes record = fixtures::SlotRecord(want);
  ASSERT_EQ(record.size(), kSlot);
  ASSERT_EQ(File().size(), kRecords + kSlot);
  EXPECT_EQ(Bytes(File().begin() + kRecords, File().end()), record);
  // Entries are 64 bytes apart from offset 3344, so slot 3 is at 3536. Entries 0 to 52 end at 3344
  // + 53 * 64 = 6736, which is where the first record starts.
  EXPECT_EQ(U32At(File(), 3344 + 3 * 64), kRecords) << "the directory entry on disk";
  EXPECT_TRUE(stand_ins_.log.Has("thumbnail 2"));
}

TEST_F(SaveLoadTest, WithoutAThumbnailTheSlotsPictureIsBlack) {
  ScenarioWriter w;
  w.Op(239, Save(0)).Op(0);
  auto s = Start(w.Build());
  ASSERT_GT(RunToEnd(*s), 0);
  ASSERT_EQ(File().size(), kRecords + kSlot);
  // The picture starts 56 bytes into the record and takes 96 * 72 * 3 = 20736 bytes, three for
  // each pixel, so the next field starts at 20792.
  EXPECT_EQ(Bytes(File().begin() + kRecords + 56, File().begin() + kRecords + 56 + 20736), Bytes(20736, 0));
}

TEST_F(SaveLoadTest, SlotOffsetsAndThumbnailsForTheSaveScreens) {
  ScenarioWriter w;
  w.Op(0);
  auto s = Start(w.Build());
  stand_ins_.layers.thumbnail_byte = 0x5A;
  ASSERT_TRUE(s->SaveToSlot(2, -1));
  stand_ins_.layers.thumbnail_byte = -1;
  ASSERT_TRUE(s->SaveToSlot(4, -1));
  // Slot 4 is the second slot saved, so its record directly follows that of slot 2.
  const uint64_t slot4 = kRecords + kSlot;
  // Parts 1 and 2 both give the start of the record, 4 a place 16 bytes in, 3 the end of the
  // picture, 6 the flags and 7 the variables 256 bytes later. An unknown part, a slot without a
  // record and a slot number out of range all give 0, which cannot be mistaken for a record
  // because the header is there.
  struct Row {
    int32_t slot, part;
    uint64_t want;
  } rows[] = {
      {2, 1, kRecords},          {2, 2, kRecords},        {2, 4, kRecords + 16},
      {2, 3, kRecords + 20792},  {2, 6, kRecords + 20952}, {2, 7, kRecords + 20952 + 256},
      {4, 3, slot4 + 20792},     {2, 5, 0},               {2, 0, 0},
      {0, 1, 0},                 {-1, 1, 0},              {51, 1, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(s->GetSlotOffset(r.slot, r.part), r.want) << r.slot << " part " << r.part;

  EXPECT_TRUE(s->ReadAllSaveThumbnails());
  // In memory a pixel takes four bytes, the fourth being 0, against three in the file, so one
  // slot's picture grows from 20736 to 27648 bytes.
  constexpr size_t kThumb = 96 * 72 * 4;
  ASSERT_EQ(s->m_saveThumbnails.size(), 50 * kThumb);
  auto pixel = [&s](int32_t slot, size_t i) {
    const uint8_t* p = s->m_saveThumbnails.data() + kThumb * static_cast<size_t>(slot) + 4 * i;
    return std::vector<uint8_t>(p, p + 4);
  };
  const std::vector<uint8_t> gray{0x5A, 0x5A, 0x5A, 0}, black{0, 0, 0, 0};
  EXPECT_EQ(pixel(2, 0), gray);
  EXPECT_EQ(pixel(2, 96 * 72 - 1), gray);
  EXPECT_EQ(pixel(4, 0), black) << "saved without a picture";
  EXPECT_EQ(pixel(0, 0), black) << "a slot without a record is black, not the file's header";
  EXPECT_FALSE(s->ReadSlotThumbnail(0));
  EXPECT_FALSE(s->ReadSlotThumbnail(50));

  // A record cut inside its picture: black, and false.
  File().resize(slot4 + 56 + 100);
  CSaveFile cut;
  cut.OpenOn(std::make_unique<MemorySaveBackend>(File()));
  ScriptLinks links = stand_ins_.Links();
  links.save = &cut;
  s->Connect(links);
  EXPECT_FALSE(s->ReadSlotThumbnail(4));
  EXPECT_TRUE(s->ReadSlotThumbnail(2));
  EXPECT_EQ(pixel(4, 0), black);
}

TEST_F(SaveLoadTest, SaveAndLoadRoundTrip) {
  ScenarioWriter w;
  // Variable 5 and flag 3 are saved as 7 and 1 and then cleared, and the title is changed as well,
  // so the values found at the end can have come only from the slot. The write to variable 9
  // stands after the load and must not be reached, because a load leaves START for the scenario
  // LOAD.
  w.Op(65, Operands().U16(5).Val(7))
      .Op(49, Operands().U16(3).U8(1))
      .Op(239, Save(3))
      .Op(65, Operands().U16(5).Val(0))
      .Op(49, Operands().U16(3).U8(0))
      .Op(247, Operands().Text("later"))
      .Op(239, LoadSlot(3))
      .Op(65, Operands().U16(9).Val(99))
      .Op(0);
  auto s = StartCounting(w.Build(), Load());
  s->SetSaveTitle("saved");
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(std::string(s->m_scenarioName), "LOAD");
  EXPECT_EQ(s->m_variables->Get(6), 7) << "LOAD sees the saved values";
  EXPECT_EQ(s->m_variables->Get(5), 7);
  EXPECT_TRUE(s->m_flags->TestBit(3));
  EXPECT_EQ(std::string(s->m_saveTitle), "saved");
  EXPECT_EQ(s->m_variables->Get(9), 0) << "the scenario after the load did not run";
  EXPECT_EQ(s->applied, 1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SaveLoadTest, LoadingASlotWithoutARecord) {
  ScenarioWriter w;
  w.Op(239, LoadSlot(4)).Op(65, Operands().U16(1).Val(1)).Op(0);
  auto s = StartCounting(w.Build(), Load());
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("セーブデータがありません。")});
  EXPECT_EQ(s->m_variables->Get(1), 1) << "the next instruction runs";
  EXPECT_EQ(std::string(s->m_scenarioName), "START");
  // An empty slot is turned away before the option values are touched, unlike a damaged record,
  // which still has them applied.
  EXPECT_EQ(s->applied, 0);
}

TEST_F(SaveLoadTest, DamagedSlotsApplyNothingButTheOptionValues) {
  // The intact file is 6736 + 29448 = 36184 bytes long, so 90000 lies beyond it. The flags start
  // at 20952 in the record, so the cut at 21000 leaves 48 of their 256 bytes. In the last case the
  // entry itself lies within the file, but just 10 bytes follow it.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"the entry points past the end", [](Bytes& f) { fixtures::SetSaveEntry(f, 3, 90000); }},
      {"the record lacks its last byte", [](Bytes& f) { f.pop_back(); }},
      {"the record is cut inside the flags", [](Bytes& f) { f.resize(kRecords + 21000); }},
      {"the entry points 10 bytes before the end", [](Bytes& f) {
         fixtures::SetSaveEntry(f, 3, static_cast<uint32_t>(f.size() - 10));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandIns fresh;
    ScenarioWriter w;
    w.Op(239, LoadSlot(3)).Op(65, Operands().U16(1).Val(1)).Op(0);
    auto s = StartCounting(w.Build(), Load());
    s->Connect(fresh.Links());
    s->m_variables->Set(5, 7);
    s->m_flags->SetBit(8, 1);
    s->SetSaveTitle("saved");
    ASSERT_TRUE(s->SaveToSlot(3, -1));
    // The live values now differ from the saved ones in variable, flag and title, so a load that
    // applied even a part of the record before noticing the damage would show.
    s->m_variables->Set(5, 5);
    s->m_flags->SetBit(8, 0);
    s->SetSaveTitle("now");
    // The file as it is on disk, damaged, opened again.
    Bytes bytes = fresh.save_bytes->bytes;
    c.damage(bytes);
    CSaveFile damaged;
    damaged.OpenOn(std::make_unique<MemorySaveBackend>(bytes));
    ScriptLinks links = fresh.Links();
    links.save = &damaged;
    s->Connect(links);
    size_t boxes = Boxes().size();
    ASSERT_GT(RunToEnd(*s), 0);
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back(), Sjis("セーブデータの読み込みに失敗しました。"));
    EXPECT_EQ(s->m_variables->Get(5), 5) << "nothing applied half";
    EXPECT_FALSE(s->m_flags->TestBit(8));
    EXPECT_EQ(std::string(s->m_saveTitle), "now");
    EXPECT_EQ(s->applied, 1) << "the option values are applied all the same";
    EXPECT_EQ(s->m_variables->Get(1), 1) << "the script goes on";
  }
}

TEST_F(SaveLoadTest, AFailedWriteIsReported) {
  ScenarioWriter w;
  w.Op(239, Save(2)).Op(65, Operands().U16(1).Val(1)).Op(0);
  auto s = Start(w.Build());
  // Copied before the failing write, so that the comparison below proves that the bytes stayed as
  // they were. The directory entry of slot 2 must stay 0 too, or the slot would seem to hold a
  // record.
  const Bytes before = File();
  stand_ins_.save_bytes->fail_writes = true;
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("セーブに失敗しました。")});
  EXPECT_EQ(stand_ins_.save.EntryOffset(2), 0u);
  EXPECT_EQ(File(), before);
  EXPECT_FALSE(s->SaveToSlot(2, -1));
  EXPECT_FALSE(s->SaveToSlot(50, -1)) << "no slot 50";
  // One box comes from the script's save and one from the direct call for slot 2; slot 50 is
  // refused in silence.
  EXPECT_EQ(Boxes().size(), 2u) << "a slot outside the file is no failure to show";
}

TEST_F(SaveLoadTest, ARecordGrownAfterTheFlagCountWasRaisedLeavesItsNeighbour) {
  ScenarioWriter w;
  // Op 48 raises the flag count to 4096, which needs 512 bytes for the flags instead of 256. The
  // second save of slot 0 therefore no longer fits in front of slot 1.
  w.Op(239, Save(0)).Op(239, Save(1)).Op(48, Operands().U16(4095)).Op(239, Save(0)).Op(0);
  auto s = Start(w.Build());
  s->m_variables->Set(3, 33);
  ASSERT_GT(RunToEnd(*s), 0);
  const Bytes slot1(File().begin() + kRecords + kSlot, File().begin() + kRecords + 2 * kSlot);
  EXPECT_EQ(stand_ins_.save.EntryOffset(1), kRecords + kSlot);
  EXPECT_EQ(stand_ins_.save.EntryOffset(0), kRecords + 2 * kSlot) << "moved to the end";
  // The old place of slot 0 stays in the file, so the size is two records of the first length plus
  // the longer one.
  EXPECT_EQ(File().size(), kRecords + 2 * kSlot + kSlot + 256);
  // Variable 3 follows the 256 flag bytes at 20952, three values of four bytes in.
  EXPECT_EQ(U32At(slot1, 20952 + 256 + 3 * 4), 33u) << "slot 1 is whole";
}

TEST_F(SaveLoadTest, CopiesOutOfSavedSlots) {
  ScenarioWriter w;
  // After the 3 a second number picks what is copied: 0 flags, 1 variables, 2 which slots are
  // used, 3 the newest slot. The target comes next, and a trailing 0 or 1 tells whether kinds 0
  // and 2 write flags or variables. Kind 9 is unknown and has to pass without disturbing the rest.
  w.Op(239, Operands().U8(3).U8(0).Val(20).Val(2).Val(0).Val(5).Val(0))    // flags 0..4 into flags 20..
      .Op(239, Operands().U8(3).U8(0).Val(60).Val(2).Val(0).Val(5).Val(1))  // into variables 60..
      .Op(239, Operands().U8(3).U8(1).Val(30).Val(2).Val(10).Val(2))        // variables 10, 11 into 30..
      .Op(239, Operands().U8(3).U8(2).Val(40).Val(48).Val(5).Val(1))        // slots 48.. used?
      .Op(239, Operands().U8(3).U8(2).Val(100).Val(0).Val(3).Val(0))        // slots 0.. used, as flags
      .Op(239, Operands().U8(3).U8(3).Val(50))                              // the newest slot
      .Op(239, Operands().U8(3).U8(0).Val(0).Val(7).Val(0).Val(5).Val(0))   // a slot without a record
      .Op(239, Operands().U8(3).U8(9).Val(0))
      .Op(0);
  auto s = Start(w.Build());
  s->m_flags->SetBit(1, 1);
  s->m_flags->SetBit(3, 1);
  s->m_variables->Set(10, 100);
  s->m_variables->Set(11, -5);
  platform_->vclock().Set(5000);
  ASSERT_TRUE(s->SaveToSlot(48, -1));
  platform_->vclock().Set(7000);
  ASSERT_TRUE(s->SaveToSlot(0, -1));
  platform_->vclock().Set(9000);
  ASSERT_TRUE(s->SaveToSlot(2, -1));
  // The live flags are cleared and the variables set to 9 after the saves, so a copy taken from
  // live values instead of the slot would be noticed. An untouched variable still reads 9.
  s->m_flags->SetRange(0, 10, 0);
  s->m_variables->Fill(0, 2048, 9);
  ASSERT_GT(RunToEnd(*s), 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s->m_flags->TestBit(20 + i), i == 1 || i == 3) << i;
    // A clear flag is written as 0 and not skipped, otherwise the 9 would still be there.
    EXPECT_EQ(s->m_variables->Get(60 + i), i == 1 || i == 3 ? 1 : 0) << i;
  }
  EXPECT_EQ(s->m_variables->Get(30), 100);
  EXPECT_EQ(s->m_variables->Get(31), -5);
  EXPECT_EQ(s->m_variables->Get(40), 1) << "slot 48";
  EXPECT_EQ(s->m_variables->Get(41), 0) << "slot 49";
  EXPECT_EQ(s->m_variables->Get(42), 9) << "no slot 50: two values only";
  EXPECT_TRUE(s->m_flags->TestBit(100));
  EXPECT_FALSE(s->m_flags->TestBit(101));
  EXPECT_TRUE(s->m_flags->TestBit(102));
  EXPECT_EQ(s->m_variables->Get(50), 2) << "saved last";
  EXPECT_FALSE(s->m_flags->TestBit(0)) << "a slot without a record copies nothing";
}

TEST_F(SaveLoadTest, NewestSlotAmongEqualTimesIsTheLowest) {
  auto s = Start(ScenarioWriter().Op(0).Build());
  // With no record in any slot the answer is -1, not 0, which is a valid slot number.
  EXPECT_EQ(s->FindNewestSlot(), -1);
  platform_->vclock().Set(1000);
  ASSERT_TRUE(s->SaveToSlot(7, -1));
  platform_->vclock().Set(1500);  // the same second
  ASSERT_TRUE(s->SaveToSlot(4, -1));
  EXPECT_EQ(s->FindNewestSlot(), 4);
  // One second later is enough for slot 9 to win although its number is the highest.
  platform_->vclock().Set(2000);
  ASSERT_TRUE(s->SaveToSlot(9, -1));
  EXPECT_EQ(s->FindNewestSlot(), 9);
}

TEST_F(SaveLoadTest, TimesInformationAndTheScreensTexts) {
  ScenarioWriter w;
  // Adds six neighbouring variable numbers, which receive year, month, day, hour, minute and
  // second.
  auto vars = [](Operands o, int32_t first) {
    for (int i = 0; i < 6; ++i) o.Val(first + i);
    return o;
  };
  // The number after the sub-command is a slot, and -1 means the present: the current time for
  // sub-command 4 and the current title for 5. Slot 5 holds no record and -7 is no slot, so
  // neither draws any text.
  w.Op(239, vars(Operands().U8(4).Val(-1), 10))
      .Op(239, vars(Operands().U8(4).Val(6), 20))
      .Op(239, vars(Operands().U8(4).Val(5), 30))
      .Op(239, Operands().U8(5).Val(3).Val(10).Val(20).Val(6))
      .Op(239, Operands().U8(5).Val(3).Val(0).Val(0).Val(-1))
      .Op(239, Operands().U8(5).Val(3).Val(0).Val(0).Val(5))
      .Op(239, Operands().U8(5).Val(3).Val(0).Val(0).Val(-7))
      .Op(239, Operands().U8(6).Val(30).Val(2).Val(1).Val(80).Val(1))
      .Op(239, Operands().U8(7).Val(3).Val(1))
      .Op(239, Operands().U8(8).Val(4).U16(2).Text("first").Text("second", 13))
      .Op(239, Operands().U8(0))
      .Op(239, Operands().U8(9).Val(1))
      .Op(65, Operands().U16(1).Val(1))
      .Op(0);
  auto s = Start(w.Build());
  s->SetSaveTitle("saved title");
  // One day and one hour after the start of the clock, which makes the saved time 2 January 2000,
  // 1:00:00.
  platform_->vclock().JumpTo(86400000 + 3600000);  // the next day, 1:00
  ASSERT_TRUE(s->SaveToSlot(6, -1));
  s->SetSaveTitle("mine");
  s->m_variables->Fill(30, 6, 9);
  // Two days and 61 seconds, so the present time reads 3 January, 0:01:01.
  platform_->vclock().JumpTo(2 * 86400000u + 61000);
  // Emptied after the direct save so that the exact comparison below sees the scenario's own lines
  // and no others.
  stand_ins_.log.lines.clear();
  ASSERT_GT(RunToEnd(*s), 0);
  const int32_t now[6] = {2000, 1, 3, 0, 1, 1};
  const int32_t saved[6] = {2000, 1, 2, 1, 0, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s->m_variables->Get(10 + i), now[i]) << i;
    EXPECT_EQ(s->m_variables->Get(20 + i), saved[i]) << i;
    EXPECT_EQ(s->m_variables->Get(30 + i), 9) << "a slot without a record leaves them";
  }
  const std::vector<std::string> want = {
      "commit screens",
      "layer text 3 10 20 saved title", "layer text 3 0 0 mine", "text layout 30 2 1 80 1",
      "screen variant 2 6",             "screen string 4 0 first", "screen string 4 1 second",
  };
  EXPECT_EQ(stand_ins_.log.lines, want);
  EXPECT_EQ(s->m_variables->Get(1), 1) << "sub-commands 0 and 9 complete";
}

// --- Persistent records ----------------------------------------------------

TEST_F(SaveLoadTest, NewPersistentRecordsAsTheFileHoldsThem) {
  ScenarioWriter w;
  w.Op(72, Operands().U16(13).U16(3)).Op(0);
  auto s = Start(w.Build());
  ASSERT_GT(RunToEnd(*s), 0);
  Bytes want = fixtures::NewSaveFile();
  fixtures::SetSaveEntry(want, 50, kRecords);
  // The flag record is a four-byte count and 8 bytes of bits: 13 flags need 2 bytes, the 4 extra
  // make 6, and padding makes 8. The variable record therefore starts 12 bytes after it.
  fixtures::SetSaveEntry(want, 51, kRecords + 12);
  fixtures::AppendU32(want, 13);
  want.insert(want.end(), 8, 0);  // (13 + 7) / 8 + 4 bytes, padded to a multiple of 4
  fixtures::AppendU32(want, 3);
  want.insert(want.end(), 12, 0);
  Bytes got = File();
  // The option values are -1 once the blocks have been written back.
  for (size_t i = 8; i < 8 + 720 * 4; ++i) got[i] = 0;
  EXPECT_EQ(got, want);
  EXPECT_EQ(s->m_persistentFlagCount, 13u);
  EXPECT_EQ(s->m_persistentVariableCount, 3u);
}

TEST_F(SaveLoadTest, ExistingPersistentRecordsOnlyGiveTheirCounts) {
  // The second op 72 asks for other counts, but once the records exist their sizes stand and the
  // request is ignored.
  auto s = Start(ScenarioWriter().Op(72, Operands().U16(13).U16(3)).Op(72, Operands().U16(99).U16(99)).Op(0).Build());
  ASSERT_GT(RunToEnd(*s), 0);
  const size_t size = File().size();
  // A context that finds the records when it is linked.
  auto t = Start(ScenarioWriter().Op(0).Build());
  EXPECT_EQ(t->m_persistentFlagCount, 13u);
  EXPECT_EQ(t->m_persistentVariableCount, 3u);
  // One that does not know them yet reads them through op 72.
  auto u = Start(ScenarioWriter().Op(72, Operands().U16(99).U16(99)).Op(0).Build());
  // Linking has already filled in the counts, so they are set back to 0 to make op 72 fetch them
  // from the file.
  u->SetPersistentCounts(0, 0);
  ASSERT_GT(RunToEnd(*u), 0);
  EXPECT_EQ(u->m_persistentFlagCount, 13u);
  EXPECT_EQ(u->m_persistentVariableCount, 3u);
  EXPECT_EQ(File().size(), size) << "no new records";
}

TEST_F(SaveLoadTest, PersistentRangesStoredAndRestoredInPlace) {
  ScenarioWriter w;
  // Operands of 73 and 74 are the place in the record, the place in the script, the count and the
  // kind, 0 for flags and 1 for variables. The stored places are cleared between storing and
  // restoring, and the restores partly use other targets, so the results must come from the
  // record. A count of 9 from place 6 in a record of 8 is cut to 2.
  w.Op(72, Operands().U16(16).U16(8))
      .Op(73, Operands().Val(2).Val(10).Val(4).U8(0))   // flags 10..13 -> record bits 2..5
      .Op(73, Operands().Val(1).Val(20).Val(3).U8(1))   // variables 20..22 -> record 1..3
      .Op(73, Operands().Val(6).Val(30).Val(9).U8(1))   // count cut to the record: 6, 7
      .Op(50, Operands().U16(0).U16(50).U8(0))
      .Op(69, Operands().U16(0).U16(40).Val(0))
      .Op(74, Operands().Val(2).Val(40).Val(4).U8(0))
      .Op(74, Operands().Val(1).Val(0).Val(3).U8(1))
      .Op(74, Operands().Val(6).Val(5).Val(2).U8(1))
      .Op(0);
  auto s = Start(w.Build());
  s->m_flags->SetBit(10, 1);
  s->m_flags->SetBit(12, 1);
  s->m_flags->SetBit(13, 1);
  for (int i = 0; i < 3; ++i) s->m_variables->Set(20 + i, 100 + i);
  s->m_variables->Set(30, -1);
  s->m_variables->Set(31, -2);
  ASSERT_GT(RunToEnd(*s), 0);
  // Flags 10, 12 and 13 land on bits 2, 4 and 5, which is 4 + 16 + 32 = 0x34, in the first byte
  // after the count.
  EXPECT_EQ(File()[kRecords + 4], 0x34) << "bits 2, 4, 5";
  // The flag record takes 12 bytes and the variable count 4, then one more value is skipped
  // because storing began at place 1.
  EXPECT_EQ(U32At(File(), kRecords + 12 + 4 + 4), 100u);
  EXPECT_EQ(File().size(), kRecords + 12 + 36u) << "nothing grew";
  EXPECT_TRUE(s->m_flags->TestBit(40));
  EXPECT_FALSE(s->m_flags->TestBit(41));
  EXPECT_TRUE(s->m_flags->TestBit(42));
  EXPECT_TRUE(s->m_flags->TestBit(43));
  EXPECT_EQ(s->m_variables->Get(0), 100);
  EXPECT_EQ(s->m_variables->Get(2), 102);
  EXPECT_EQ(s->m_variables->Get(5), -1);
  EXPECT_EQ(s->m_variables->Get(6), -2);
}

TEST_F(SaveLoadTest, PersistentRangesOutsideTheRecordWriteNothing) {
  ScenarioWriter w;
  // A range that starts before the record is dropped whole and not trimmed: place -1 with a count
  // of 2 would otherwise reach variable 0. Ranges outside the record and empty ones pass in
  // silence, while an unknown kind gives a message, one for storing and one for restoring.
  w.Op(72, Operands().U16(16).U16(8))
      .Op(73, Operands().Val(8).Val(0).Val(1).U8(1))    // position = count
      .Op(73, Operands().Val(-1).Val(0).Val(2).U8(1))   // before the record
      .Op(73, Operands().Val(-3).Val(0).Val(5).U8(0))
      .Op(73, Operands().Val(0).Val(0).Val(0).U8(1))    // no elements
      .Op(73, Operands().Val(0).Val(0).Val(1).U8(2))    // no such kind
      .Op(74, Operands().Val(0).Val(0).Val(1).U8(7))
      .Op(0);
  auto s = Start(w.Build());
  // Nonzero sources, so that a write slipping into the zeroed records would change their bytes.
  s->m_variables->Fill(0, 10, 5);
  s->m_flags->SetRange(0, 10, 1);
  ASSERT_GT(RunToEnd(*s), 0);
  Bytes want;
  fixtures::AppendU32(want, 16);
  want.insert(want.end(), 8, 0);
  fixtures::AppendU32(want, 8);
  want.insert(want.end(), 32, 0);
  EXPECT_EQ(Bytes(File().begin() + kRecords, File().end()), want) << "both records as op 72 made them";
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Sjis("フラグ・変数の保存に失敗しました。"),
                                               Sjis("フラグ・変数のロードに失敗しました。")}));
}

TEST_F(SaveLoadTest, PersistentFlagsWithoutARecord) {
  ScenarioWriter w;
  w.Op(57, Operands().U16(2).U16(5)).Op(0);
  auto s = Start(w.Build());
  s->m_flags->SetRange(0, 8, 1);
  ASSERT_GT(RunToEnd(*s), 0);
  // Op 57 takes the first and last flag, both included. Without a record it clears flags 2 to 5
  // and leaves those around them as they were.
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(s->m_flags->TestBit(i), i < 2 || i > 5) << i;
}

TEST_F(SaveLoadTest, AMissingFlagRecordGoesToTheEndNeverIntoASlot) {
  ScenarioWriter w;
  w.Op(56, Operands().U16(0).U16(15)).Op(57, Operands().U16(0).U16(15)).Op(0);
  auto s = Start(w.Build());
  ASSERT_TRUE(s->SaveToSlot(0, -1));
  ASSERT_TRUE(s->SaveToSlot(1, -1));
  s->m_flags->SetBit(4, 1);
  ASSERT_GT(RunToEnd(*s), 0);
  // The two slots already fill the space after the directory, so the new record goes behind both.
  // Its count is 16 because the last flag named is 15, and flag 4 gives the byte 0x10.
  EXPECT_EQ(stand_ins_.save.EntryOffset(50), kRecords + 2 * kSlot);
  EXPECT_EQ(U32At(File(), kRecords + 2 * kSlot), 16u);
  EXPECT_EQ(File()[kRecords + 2 * kSlot + 4], 0x10);
  EXPECT_TRUE(s->m_flags->TestBit(4));
}

TEST_F(SaveLoadTest, AWiderFlagRecordMovesAndLeavesTheVariablesWhole) {
  ScenarioWriter w;
  w.Op(72, Operands().U16(8).U16(2))
      .Op(73, Operands().Val(0).Val(3).Val(2).U8(1))
      .Op(56, Operands().U16(0).U16(999))
      .Op(0);
  auto s = Start(w.Build());
  s->m_variables->Set(3, 0x11223344);
  s->m_variables->Set(4, -9);
  s->m_flags->SetBit(900, 1);
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(stand_ins_.save.EntryOffset(51), kRecords + 12);
  // Both records were 12 bytes long, a count and 8 bytes each. A thousand flags do not fit in
  // front of the variables, so the flag record moves behind them, to 24.
  EXPECT_EQ(stand_ins_.save.EntryOffset(50), kRecords + 24) << "moved past the variable record";
  // The file opened again reads both records back.
  CSaveFile reopened;
  reopened.OpenOn(std::make_unique<MemorySaveBackend>(File()));
  ScenarioWriter r;
  r.Op(74, Operands().Val(0).Val(10).Val(2).U8(1)).Op(57, Operands().U16(0).U16(999)).Op(0);
  auto t = Start(r.Build());
  ScriptLinks links = stand_ins_.Links();
  links.save = &reopened;
  // Connecting a second time makes the context take its counts from the reopened file, which the
  // next two checks rely on.
  t->Connect(links);
  EXPECT_EQ(t->m_persistentVariableCount, 2u);
  EXPECT_EQ(t->m_persistentFlagCount, 1000u) << "the count the wider record holds";
  ASSERT_GT(RunToEnd(*t), 0);
  EXPECT_EQ(t->m_variables->Get(10), 0x11223344);
  EXPECT_EQ(t->m_variables->Get(11), -9);
  EXPECT_TRUE(t->m_flags->TestBit(900));
}

TEST_F(SaveLoadTest, TheSecondFlagSetKeepsItsRecord) {
  auto s = Start(ScenarioWriter().Op(0).Build());
  // The call must fail until m_globalFlagsReady is set, so no record of an unprepared flag set
  // reaches the file, and the record saved below is still the first one.
  EXPECT_FALSE(s->SaveSystemData()) << "not ready";
  s->m_globalFlags->Resize(64);
  s->m_globalFlags->SetBit(33, 1);
  s->m_globalFlagsReady = 1;
  ASSERT_TRUE(s->SaveSystemData());
  EXPECT_EQ(stand_ins_.save.EntryOffset(52), kRecords);
  // Cleared in memory after the save, so that the bit can return only through the record.
  s->m_globalFlags->SetBit(33, 0);
  ASSERT_TRUE(s->LoadGlobalFlags());
  EXPECT_TRUE(s->m_globalFlags->TestBit(33));
}

}  // namespace
}  // namespace engine::testing
