// MASTOV's save data on its script context: slot records with their tail
// and sized entries, loads in their two steps, damaged files, growth, the
// quick slots kept out of the newest slot, the persistent records with
// MASTOV's sizes, the system record and the save thumbnail command.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "branch2/media/layer_manager.h"
#include "fixtures/save_writer.h"
#include "mastov_script_fixture.h"
#include "platform/fonts.h"
#include "storage/save_file.h"

namespace branch2::testing {
namespace {

using engine::Sjis;

// Saves and loads through a script context and compares the save file's bytes with records built
// apart from it. The file lives in a memory backend, which the tests can copy, damage and open
// again. A directory of 63 entries, 64 bytes each, starts at 3344, and the records follow it: 3344
// + 63 * 64 = 7376. Entries 0 to 59 are slots, 60 and 61 hold the persistent flags and variables,
// and 62 is the system record. Sound, messages and layers are replaced by recorders, so the
// fixture's Begin connects the context a second time with its own links.
constexpr uint32_t kRecords = 7376;
// The flags start at 20952 and take 2048 / 8 = 256 bytes, the variables take 2048 * 4 = 8192, and
// the tail has the remaining 834.
constexpr uint32_t kSlot = 30234;  // 2048 flags, 2048 variables

using fixtures::U32At;

// The sound manager's playing channels, as the save state looks at them.
class PlayingChannels : public engine::ISoundManager {
 public:
  void SetEffectMute(bool) override {}
  void SetOutputPaused(bool) override {}
  void UpdateFades(uint32_t) override {}
  // The range is checked before the index is used, so channels outside 0 to 40 count as silent.
  bool IsChannelPlaying(int32_t c) override { return c >= 0 && c < 41 && playing[static_cast<size_t>(c)]; }
  void StopChannel(int32_t, bool) override {}
  std::array<bool, 41> playing{};
};

class OneManager : public engine::ISoundSystem {
 public:
  uint8_t Init(uint32_t*) override { return 0; }
  engine::ISoundManager* manager() override { return &channels; }
  PlayingChannels channels;
};

// The message window's close and text, and the save thumbnails drawn.
class RecordingMessages : public engine::testing::StandInMessages {
 public:
  using StandInMessages::StandInMessages;
  void CloseMessageWindow(int32_t i) override { calls.push_back("close " + std::to_string(i)); }
  // The length alone is logged, which is enough to tell a cleared text from a shown one.
  void ShowMessageText(int32_t i, const uint8_t* stream, int32_t length) override {
    calls.push_back("text " + std::to_string(i) + " " + std::to_string(length));
  }
  std::vector<std::string> calls;
};

class ThumbnailLayers : public engine::testing::StandInLayers {
 public:
  using StandInLayers::StandInLayers;
  bool DrawSaveThumbnail(int32_t slot, int32_t layer, int32_t x, int32_t y) override {
    drawn.push_back(slot);
    return true;
  }
  void SetThumbnailImageName(std::string_view name) override { image = std::string(name); }
  std::vector<int32_t> drawn;
  // The start value tells a name that was not handed over from one handed over empty.
  std::string image = "unset";
};

class MastovSaveDataTest : public MastovScriptFixture {
 protected:
  std::unique_ptr<CScriptContext> Begin(const ScenarioWriter& start, std::map<std::string, Bytes> others = {}) {
    auto s = Start(start, std::move(others));
    // Start has already connected the plain links; this second Connect puts the recorders in their
    // place.
    s->Connect(Links());
    return s;
  }
  engine::ScriptLinks Links() {
    engine::ScriptLinks l = stand_ins_.Links();
    l.soundSystem = &sound_;
    l.messages = &messages_;
    l.layers = &layers_;
    return l;
  }
  Bytes& File() { return stand_ins_.save_bytes->bytes; }
  // The save file opened again over `bytes`.
  void Reopen(Bytes bytes) {
    auto b = std::make_unique<engine::MemorySaveBackend>(std::move(bytes));
    // The pointer is taken before the move, since b is empty afterwards and the save file owns the
    // backend.
    stand_ins_.save_bytes = b.get();
    Save().OpenOn(std::move(b));
  }
  engine::CSaveFile& Save() { return stand_ins_.save; }
  // "LOAD" copies variable 5 into variable 6.
  std::map<std::string, Bytes> Load() {
    // Variable 6 gets the restored value only if the slot's variables are in place before LOAD
    // runs.
    ScenarioWriter w;
    w.Op(65, Operands().U16(6).Var(5)).Op(0);
    return {{"LOAD", Code(w)}};
  }
  static Operands SaveOp(int32_t slot, int32_t layer = -1) { return Operands().U8(1).Val(slot).Val(layer); }
  static Operands LoadOp(int32_t slot) { return Operands().U8(2).Val(slot); }

  OneManager sound_;
  RecordingMessages messages_{stand_ins_.log};
  ThumbnailLayers layers_{stand_ins_.log};
};

TEST_F(MastovSaveDataTest, ASlotRecordWithItsTailAndEntryIsByteExact) {
  ScenarioWriter w;
  w.Op(234, Operands().Name("THUMB01")).Op(239, SaveOp(3, 2)).Op(0);
  auto s = Begin(w);
  s->m_flags->SetBit(9, 1);
  s->m_variables->Set(5, -7);
  s->m_variables->Set(2047, INT_MIN);
  s->SetSaveTitle(Sjis("第一章"));
  s->SetSaveText("text");
  std::strcpy(s->m_channelFile[3], "SE003");
  // The name fills all 13 bytes of its cell in the record, which leaves no room there for a
  // terminator.
  std::strcpy(s->m_channelFile[33], "BGM_THIRTEEN1");  // all 13 characters
  std::strcpy(s->m_channelFile[5], "SE005");
  s->SetChannelState(3, 2);  // looping
  s->SetChannelState(5, 4);  // once
  sound_.channels.playing[3] = sound_.channels.playing[5] = sound_.channels.playing[33] = true;
  // The call follows the channel names, states and playing flags because it takes its picture of
  // the sound from them.
  s->PrepareSaveState();
  layers_.thumbnail_byte = 0x5A;
  platform_->vclock().Set(3723456);  // 1:02:03.456 on the first day
  ASSERT_GT(RunToEnd(*s), 0);

  fixtures::SlotFields want;
  // The fields run year, month, weekday, day, hour, minute, second, millisecond, and 6 is
  // Saturday. Op 234 uses the first idle call and the clock then moves by 1 ms, so op 239 saves at
  // 457, not 456.
  const uint16_t time[8] = {2000, 1, 6, 1, 1, 2, 3, 457};  // one idle call after op 234
  std::copy(std::begin(time), std::end(time), want.time);
  want.thumb_byte = 0x5A;
  want.title = Sjis("第一章");
  want.text = "text";
  want.flags = Bytes(256, 0);
  // Flag 9 is bit 1 of byte 1, hence 0x02.
  want.flags[1] = 0x02;
  want.variables.assign(2048, 0);
  want.variables[5] = -7;
  want.variables[2047] = INT_MIN;
  std::vector<std::string> names(41);
  names[3] = "SE003";
  names[5] = "SE005";
  names[33] = "BGM_THIRTEEN1";
  // Channel 5 keeps its name but has 0 here, as it plays once.
  std::vector<uint8_t> loops(41, 0);
  loops[3] = 1;   // plays looped
  loops[33] = 1;  // the music plays
  want.tail = fixtures::MastovTail(names, loops, "THUMB01");
  const Bytes record = fixtures::SlotRecord(want);
  ASSERT_EQ(record.size(), kSlot);
  ASSERT_EQ(File().size(), kRecords + kSlot);
  EXPECT_EQ(Bytes(File().begin() + kRecords, File().end()), record);
  Bytes entry = fixtures::NewSaveFile(63, 1);
  // The entry holds the record's offset, its size and the tag 6. Entry 3 begins at 3344 + 3 * 64 =
  // 3536, and only its 64 bytes are compared.
  fixtures::SetSaveEntry(entry, 3, kRecords, kSlot, 6);
  EXPECT_EQ(Bytes(File().begin() + 3344 + 3 * 64, File().begin() + 3344 + 4 * 64),
            Bytes(entry.begin() + 3344 + 3 * 64, entry.begin() + 3344 + 4 * 64));
  EXPECT_EQ(layers_.image, "THUMB01") << "the layer manager draws it as the thumbnail";
}

TEST_F(MastovSaveDataTest, ALoadRestoresTheSlotAndRunsLoad) {
  ScenarioWriter w;
  w.Op(65, Operands().U16(5).Val(7)).Op(234, Operands().Name("THUMB02")).Op(239, SaveOp(3)).Op(0);
  auto s = Begin(w);
  s->SetSaveTitle("saved");
  std::strcpy(s->m_channelFile[33], "BGM01");
  sound_.channels.playing[33] = true;
  s->PrepareSaveState();
  ASSERT_GT(RunToEnd(*s), 0);
  // Another run of the program loads the slot.
  ScenarioWriter load;
  // Variable 5 is cleared before the load so that the 7 seen by LOAD can come from the slot alone.
  load.Op(65, Operands().U16(5).Val(0))
      .Op(247, Operands().Text("later"))
      .Op(239, LoadOp(3))
      .Op(65, Operands().U16(9).Val(99))
      .Op(0);
  auto t = Begin(load, Load());
  // The first run has already set THUMB02 here, so the name is reset to show that the load hands
  // it over again.
  layers_.image = "unset";
  ASSERT_GT(RunToEnd(*t), 0);
  EXPECT_EQ(std::string(t->m_scenarioName), "LOAD");
  EXPECT_EQ(t->m_variables->Get(6), 7) << "LOAD sees the saved values";
  // The instruction behind op 239 does not run, because a successful load leaves START for LOAD.
  EXPECT_EQ(t->m_variables->Get(9), 0);
  EXPECT_EQ(std::string(t->m_saveTitle), "saved");
  // Names are stored in cells of 13 bytes, so channel 33 begins at 33 * 13 = 429.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t->m_savedChannelNames.data()) + 33 * 13, 5), "BGM01");
  EXPECT_EQ(t->m_savedLoopStates[33], 1);
  EXPECT_EQ(std::string(t->m_thumbnailImageName), "THUMB02");
  EXPECT_EQ(layers_.image, "THUMB02");
  EXPECT_TRUE(messages_.calls.empty()) << "op 239 loads the data alone";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MastovSaveDataTest, LoadSlotClosesTheMessageWindowAndEndsTheClickWait) {
  auto s = Begin(ScenarioWriter().Op(0), Load());
  s->m_variables->Set(5, 4);
  ASSERT_TRUE(s->SaveSlot(7, -1));
  s->m_cancelWait = 1;
  // The click wait is set by hand; a load that left it standing would hold up LOAD's first
  // instruction.
  s->m_state = kStateClick;
  ASSERT_TRUE(s->LoadSlot(7));
  EXPECT_EQ(messages_.calls, (std::vector<std::string>{"close 0", "text 0 0"}));
  EXPECT_EQ(s->m_state, kStateReady);
  EXPECT_EQ(s->m_cancelWait, 0);
  EXPECT_EQ(std::string(s->m_scenarioName), "LOAD");
  messages_.calls.clear();
  // An empty slot is refused before the message window is touched, so the recorder stays empty.
  EXPECT_FALSE(s->LoadSlot(8));
  EXPECT_TRUE(messages_.calls.empty());
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("セーブデータがありません。")});
}

TEST_F(MastovSaveDataTest, DamagedFilesApplyNothing) {
  const std::string empty = Sjis("セーブデータがありません。"), failed = Sjis("セーブデータの読み込みに失敗しました。");
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::string message;
  } cases[] = {
      {"no record", [](Bytes& f) { fixtures::SetSaveEntry(f, 3, 0); }, empty},
      {"the entry points past the end", [](Bytes& f) { fixtures::SetSaveEntry(f, 3, 90000); }, failed},
      {"the save info lies past the end", [](Bytes& f) { f.resize(kRecords + 20000); }, failed},
      {"the record lacks its last byte", [](Bytes& f) { f.pop_back(); }, failed},
      {"the record ends inside its flags", [](Bytes& f) { f.resize(kRecords + 21000); }, failed},
      {"a truncated header and directory", [](Bytes& f) { f.resize(3000); }, empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty file, so damage from the one before does not carry over.
    Reopen({});
    auto s = Begin(ScenarioWriter().Op(239, LoadOp(3)).Op(65, Operands().U16(1).Val(1)).Op(0), Load());
    s->m_variables->Set(5, 7);
    s->SetSaveTitle("saved");
    ASSERT_TRUE(s->SaveSlot(3, -1));
    Bytes file = File();
    c.damage(file);
    Reopen(file);
    s->Connect(Links());
    // The live values now differ from the saved ones, so even a partly applied load would show.
    s->m_variables->Set(5, 1);
    s->SetSaveTitle("now");
    const size_t boxes = Boxes().size();
    ASSERT_GT(RunToEnd(*s), 0);
    // Exactly one box per failed load; the count before it is needed because boxes from earlier
    // cases remain.
    ASSERT_EQ(Boxes().size(), boxes + 1);
    EXPECT_EQ(Boxes().back(), c.message);
    EXPECT_EQ(s->m_variables->Get(5), 1) << "nothing applied";
    EXPECT_EQ(std::string(s->m_saveTitle), "now");
    EXPECT_EQ(s->m_variables->Get(1), 1) << "the script goes on";
    EXPECT_EQ(std::string(s->m_scenarioName), "START");
  }
}

TEST_F(MastovSaveDataTest, AFailedWriteIsReportedAndNeverASuccess) {
  auto s = Begin(ScenarioWriter().Op(239, SaveOp(2)).Op(65, Operands().U16(1).Val(1)).Op(0));
  const Bytes before = File();
  stand_ins_.save_bytes->fail_writes = true;
  ASSERT_GT(RunToEnd(*s), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Sjis("セーブに失敗しました。")});
  // The directory entry must stay empty as well, or the slot would look used with no record behind
  // it.
  EXPECT_EQ(Save().EntryOffset(2), 0u);
  EXPECT_EQ(File(), before);
  EXPECT_EQ(s->m_variables->Get(1), 1);
  EXPECT_FALSE(s->SaveSlot(59, -1)) << "a quick slot alike";
}

TEST_F(MastovSaveDataTest, ASlotSavedWithMoreFlagsMovesToTheEndAndLeavesItsNeighbour) {
  ScenarioWriter w;
  // Op 48 on flag 4095 grows the store to 4096 flags, 512 bytes, so the second save of slot 3 is
  // 256 bytes longer than its first.
  w.Op(239, SaveOp(3)).Op(239, SaveOp(4)).Op(48, Operands().U16(4095)).Op(239, SaveOp(3)).Op(0);
  auto s = Begin(w);
  s->m_variables->Set(3, 33);
  ASSERT_GT(RunToEnd(*s), 0);
  const Bytes slot4(File().begin() + kRecords + kSlot, File().begin() + kRecords + 2 * kSlot);
  EXPECT_EQ(Save().EntryOffset(4), kRecords + kSlot);
  EXPECT_EQ(Save().EntrySize(4), kSlot);
  // Slot 4 lies directly behind slot 3's old room, so the longer record cannot be written in
  // place.
  EXPECT_EQ(Save().EntryOffset(3), kRecords + 2 * kSlot) << "moved to the end";
  EXPECT_EQ(Save().EntrySize(3), kSlot + 256);
  EXPECT_EQ(Save().EntryTag(3), 6u);
  // The old room of slot 3 stays in the file, which is why three slot lengths are counted for two
  // slots.
  EXPECT_EQ(File().size(), kRecords + 3 * kSlot + 256);
  EXPECT_EQ(U32At(slot4, 20952 + 256 + 3 * 4), 33u) << "slot 4 is whole";
  s->m_variables->Set(3, 0);
  EXPECT_TRUE(s->ReadSlotState(3));
  EXPECT_EQ(s->m_variables->Get(3), 33);
  for (int32_t slot : {3, 4}) {
    plat::SystemTime t;
    EXPECT_TRUE(s->ReadSlotTime(slot, t)) << slot;
  }
  // Reading the slots back must not change the file.
  EXPECT_EQ(Bytes(File().begin() + kRecords + kSlot, File().begin() + kRecords + 2 * kSlot), slot4);
}

TEST_F(MastovSaveDataTest, TheNewestSlotIsNeverAQuickSlot) {
  auto s = Begin(ScenarioWriter().Op(0));
  EXPECT_EQ(s->FindNewestSlot(), -1);
  platform_->vclock().Set(5000);
  ASSERT_TRUE(s->SaveSlot(7, -1));
  ASSERT_TRUE(s->SaveSlot(2, -1));  // the same second: the lower slot
  platform_->vclock().Set(9000);
  ASSERT_TRUE(s->SaveSlot(55, -1));
  ASSERT_TRUE(s->SaveSlot(59, -1));
  // Slots 55 and 59 were saved later, at 9000, yet slot 2 from 5000 is still the newest: quick
  // slots do not take part.
  EXPECT_EQ(s->FindNewestSlot(), 2);
  platform_->vclock().Set(10000);
  ASSERT_TRUE(s->SaveSlot(49, -1));
  EXPECT_EQ(s->FindNewestSlot(), 49);
  EXPECT_TRUE(s->IsSaveSlotUsed(59));
  EXPECT_FALSE(s->IsSaveSlotUsed(60));
  EXPECT_FALSE(s->SaveSlot(60, -1)) << "no slot 60";
  // Part 3 is the save info and part 7 the variables, which lie behind 256 bytes of flags; both
  // offsets count from the file's start.
  EXPECT_EQ(s->GetSlotPartOffset(55, 3), Save().EntryOffset(55) + 20792u);
  EXPECT_EQ(s->GetSlotPartOffset(55, 7), Save().EntryOffset(55) + 20952u + 256u);
}

TEST_F(MastovSaveDataTest, PersistentRecordsHaveMastovsSizes) {
  ScenarioWriter w;
  // The second op 72 asks for 99 of each, but the records made by the first stay at 32 and 3.
  w.Op(72, Operands().U16(32).U16(3)).Op(72, Operands().U16(99).U16(99)).Op(0);
  auto s = Begin(w);
  ASSERT_GT(RunToEnd(*s), 0);
  Bytes want;
  fixtures::AppendU32(want, 32);
  // With the count in front, 32 flags make a record of 4 + 12 = 16 bytes, and 3 variables also
  // take 4 + 3 * 4 = 16.
  want.insert(want.end(), 12, 0);  // ((4 + 4) rounded down to 4) + 4
  fixtures::AppendU32(want, 3);
  want.insert(want.end(), 12, 0);
  EXPECT_EQ(Bytes(File().begin() + kRecords, File().end()), want);
  EXPECT_EQ(Save().EntryOffset(60), kRecords);
  EXPECT_EQ(Save().EntrySize(60), 16u);
  EXPECT_EQ(Save().EntryTag(60), 1u);
  EXPECT_EQ(Save().EntryOffset(61), kRecords + 16);
  EXPECT_EQ(Save().EntrySize(61), 16u);
  EXPECT_EQ(s->m_persistentFlagCount, 32u);
  EXPECT_EQ(s->m_persistentVariableCount, 3u);
  const struct {
    uint32_t count;
    uint64_t room;
  } rooms[] = {{0, 8}, {1, 8}, {8, 8}, {31, 12}, {32, 12}, {33, 12}, {64, 16}, {2048, 264}};
  // Flags are rounded up to bytes first: 31 take 4 bytes and 33 take 5. Then 5 + 4 = 9 goes down
  // to 8, and 4 more make 12.
  for (auto r : rooms) EXPECT_EQ(s->PersistentFlagRoom(r.count), r.room) << r.count;
}

TEST_F(MastovSaveDataTest, PersistentFlagsAndRanges) {
  ScenarioWriter w;
  w.Op(57, Operands().U16(2).U16(5))  // no record: the range cleared
      .Op(56, Operands().U16(0).U16(15))
      .Op(72, Operands().U16(16).U16(4))
      .Op(73, Operands().Val(3).Val(20).Val(9).U8(1))  // cut at 4 variables: record 3 only
      .Op(73, Operands().Val(0).Val(0).Val(1).U8(2))
      .Op(74, Operands().Val(3).Val(30).Val(9).U8(1))
      .Op(74, Operands().Val(0).Val(0).Val(1).U8(5))
      .Op(0);
  auto s = Begin(w);
  // The slot is saved first so that the persistent records have to be placed behind an existing
  // one.
  ASSERT_TRUE(s->SaveSlot(0, -1));
  s->m_flags->SetRange(0, 8, 1);
  s->m_variables->Set(20, 77);
  s->m_variables->Set(21, 78);
  s->m_variables->Set(31, 5);
  ASSERT_GT(RunToEnd(*s), 0);
  // Both ends of a range belong to it: flags 0 to 8 were set, and op 57 cleared 2 to 5.
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(s->m_flags->TestBit(i), i < 2 || i > 5) << i;
  EXPECT_EQ(Save().EntryOffset(60), kRecords + kSlot) << "op 56's record at the file's end";
  EXPECT_EQ(U32At(File(), kRecords + kSlot), 16u);
  EXPECT_EQ(File()[kRecords + kSlot + 4], 0) << "op 72 made both records anew, the flag record in its room";
  // The flag record for 16 flags is 12 bytes: 4 for the count and 8 of room.
  EXPECT_EQ(Save().EntryOffset(61), kRecords + kSlot + 12);
  EXPECT_EQ(s->m_variables->Get(30), 77);
  // Record variable 3 is the last of four, so of the nine asked for one is copied, from 20 to the
  // record and from there to 30.
  EXPECT_EQ(s->m_variables->Get(31), 5) << "the count was cut at the record's end";
  // The boxes come from the calls ending in 2 and 5, first op 73 and then op 74. Op 57 without a
  // record shows none.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Sjis("フラグ・変数の保存に失敗しました。"),
                                               Sjis("フラグ・変数のロードに失敗しました。")}));
}

TEST_F(MastovSaveDataTest, TheSystemRecordOutlivesTheRun) {
  auto s = Begin(ScenarioWriter().Op(0));
  EXPECT_FALSE(s->SaveSystemRecord()) << "op 165 has not run";
  s->m_globalFlags->Resize(64);
  s->m_globalFlags->SetBit(33, 1);
  // Without this mark nothing is written, which keeps a run that has not set up its global flags
  // from replacing the stored ones.
  s->m_globalFlagsReady = 1;
  s->WritePersistentData();  // the main window's destruction
  EXPECT_EQ(Save().EntryOffset(62), kRecords);
  EXPECT_EQ(Save().EntryTag(62), 2u);
  // The next run: op 165 sizes the store and reads the record.
  Reopen(File());
  auto t = Begin(ScenarioWriter().Op(165, Operands().Val(63)).Op(0));
  ASSERT_GT(RunToEnd(*t), 0);
  EXPECT_TRUE(t->m_globalFlags->TestBit(33));
  // The neighbouring flag stays clear, so the bits come back in their places.
  EXPECT_FALSE(t->m_globalFlags->TestBit(32));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MastovSaveDataTest, TheSaveThumbnailCommandDrawsUsedSlotsOnly) {
  ScenarioWriter w;
  w.Op(111, Operands().Val(60).Val(1).Val(0).Val(0))
      .Op(111, Operands().Val(8).Val(1).Val(0).Val(0))
      .Op(111, Operands().Val(57).Val(1).Val(10).Val(20))
      .Op(111, Operands().Val(-1).Val(1).Val(0).Val(0))
      .Op(65, Operands().U16(1).Val(1))
      .Op(0);
  auto s = Begin(w);
  ASSERT_TRUE(s->SaveSlot(57, -1));
  ASSERT_GT(RunToEnd(*s), 0);
  // Slot 60 does not exist, 8 is empty and -1 is no slot, so 57 alone reaches the layer manager.
  EXPECT_EQ(layers_.drawn, std::vector<int32_t>{57});
  EXPECT_EQ(s->m_variables->Get(1), 1) << "the script goes on";
}

// Op 239 sub-command 5 hands the slot's title to the layer manager's text
// drawing at the layer and point given; slot -1 the current title; an
// empty slot, or one whose save info the file does not hold, draws nothing.
TEST_F(MastovSaveDataTest, TheSlotTitleCommandDrawsTheSavedTitle) {
  auto title = [](int32_t slot) { return Operands().U8(5).Val(2).Val(10).Val(20).Val(slot); };
  ScenarioWriter w;
  w.Op(239, title(3))
      .Op(239, Operands().U8(5).Val(4).Val(0).Val(-8).Val(-1))
      .Op(239, title(7))
      .Op(239, title(4))
      .Op(239, title(60))
      .Op(65, Operands().U16(1).Val(1))
      .Op(0);
  auto s = Begin(w);
  s->SetSaveTitle(Sjis("第一章"));
  s->SetSaveText(Sjis("本文").c_str());
  ASSERT_TRUE(s->SaveSlot(3, -1));
  s->SetSaveTitle("four");
  ASSERT_TRUE(s->SaveSlot(4, -1));
  // Slot 4's record, the last in the file, cut inside its save info.
  const uint32_t four = U32At(File(), 3344 + 4 * 64);
  ASSERT_EQ(four, kRecords + kSlot);
  Bytes cut = File();
  // The save info runs from 20792 to 20952, so 40 bytes of it remain and the title cannot be
  // trusted to be complete.
  cut.resize(four + 20792 + 40);
  Reopen(cut);
  s->Connect(Links());
  // The current title is changed after both saves, so slot -1 and slot 3 must draw different
  // texts.
  s->SetSaveTitle(Sjis("今の章"));
  stand_ins_.log.lines.clear();
  ASSERT_GT(RunToEnd(*s), 0);
  std::vector<std::string> drawn;
  for (const std::string& line : stand_ins_.log.lines)
    if (line.rfind("layer text ", 0) == 0) drawn.push_back(line);
  const std::vector<std::string> want = {"layer text 2 10 20 " + Sjis("第一章"), "layer text 4 0 -8 " + Sjis("今の章")};
  EXPECT_EQ(drawn, want) << "the title alone, not the text after it; slots 7, 4 and 60 draw nothing";
  EXPECT_EQ(s->m_variables->Get(1), 1) << "the script goes on";
  EXPECT_TRUE(Boxes().empty());
}

// With MASTOV's own layer manager behind it, the title comes out on the
// layer in the layout op 239 sub-command 6 set: 10-byte lines, indented by
// two spaces from the second line on, each line as the layer's surface
// draws it (antialiased into the colour and the alpha plane).
TEST_F(MastovSaveDataTest, TheSlotTitleIsDrawnOnTheLayerInTheScriptsLayout) {
  // The manager is declared before the context that gets a pointer to it, so it is destroyed after
  // that context.
  CLayerManager layers(*engine_.context());
  ASSERT_TRUE(layers.Init());
  ASSERT_TRUE(layers.CreateLayer(6, 320, 80));
  plat::FontRequest asked;
  // The request is kept so that the expected picture below is drawn with the same font.
  layers.SetFontMaker([&asked](const plat::FontRequest& r) {
    asked = r;
    return plat::Fonts().CreateFont(r);
  });
  ScenarioWriter w;
  w.Op(239, Operands().U8(6).Val(10).Val(1).Val(2).Val(40).Val(0))
      .Op(239, Operands().U8(5).Val(6).Val(4).Val(3).Val(3))
      .Op(0);
  auto s = Start(w);
  engine::ScriptLinks links = Links();
  links.layers = &layers;
  s->Connect(links);
  // Each character has two bytes, so the cut after 10 bytes falls between characters: five on the
  // first line, four on the second.
  const std::string title = Sjis("第一章の始まりの日");  // 18 bytes: two lines
  s->SetSaveTitle(title);
  ASSERT_TRUE(s->SaveSlot(3, -1));
  s->SetSaveTitle("now");
  ASSERT_GT(RunToEnd(*s), 0);

  CAlphaSurface want;
  ASSERT_TRUE(want.Create(320, 80, 0));
  ASSERT_TRUE(want.AllocAlphaPlane(320, 80, true));
  std::unique_ptr<plat::Font> font = plat::Fonts().CreateFont(asked);
  ASSERT_NE(font, nullptr);
  want.DrawStringAntialiased(4, 3, 0xFFFFFF, 0, font.get(), 16, title.substr(0, 10).c_str(), false);
  // The second line sits 18 rows lower, and its two spaces come on top of the 8 bytes left of the
  // title.
  want.DrawStringAntialiased(4, 3 + 18, 0xFFFFFF, 0, font.get(), 16, ("  " + title.substr(10)).c_str(), false);
  const CAlphaSurface* got = layers.Layer(6);
  ASSERT_NE(got, nullptr);
  int32_t inked = 0, differing = 0;
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      uint32_t a, b;
      std::memcpy(&a, got->ColorPlane().At32(x, y), 4);
      std::memcpy(&b, want.ColorPlane().At32(x, y), 4);
      const uint8_t alpha = got->AlphaPlane().Row(y)[x];
      inked += alpha != 0;
      differing += a != b || alpha != want.AlphaPlane().Row(y)[x];
    }
  // Two blank surfaces would also agree, so enough inked pixels are required before the comparison
  // means anything.
  EXPECT_GT(inked, 100) << "the title is drawn";
  EXPECT_EQ(differing, 0);
  // Nothing of the second line lies above its place, nothing below it.
  for (int32_t x = 0; x < 320; ++x) EXPECT_EQ(got->AlphaPlane().Row(3 + 18 + 18)[x], 0) << x;
}

}  // namespace
}  // namespace branch2::testing
