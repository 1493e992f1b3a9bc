// TRENK2's system save file on its real script context and the real save
// file: the new file's blocks, the slot record byte for byte against the
// fixture writer, the persistent and read-message records placed by the
// directory, the loads, the option values after a load, the newest slot and
// the slot lists of the image and text pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "engine/option_page_model.h"
#include "engine/text_helpers.h"
#include "fixtures/bytes.h"
#include "fixtures/headless_engine.h"
#include "fixtures/save_writer.h"
#include "fixtures/scenario_writer.h"
#include "fixtures/temp_folder.h"
#include "games/trenk2/app/profile.h"
#include "games/trenk2/app/save_load_sheet.h"
#include "games/trenk2/script/script_context.h"
#include "platform/byte_order.h"
#include "screens/save_load_sheet.h"
#include "script/flag_set.h"
#include "script/script_stand_ins.h"
#include "script/variable_set.h"

namespace trenk2::testing {
namespace {

using engine::SaveLayout;
using fixtures::Bytes;
using fixtures::Operands;
using fixtures::ScenarioWriter;

// Op 65 takes a variable's number and its value. Op 239 starts with a byte that chooses the
// action: 1 saves (slot, then -1 for the thumbnail), 2 loads (slot only). Op 72 takes the two
// record sizes, op 56 a first and a last flag.
constexpr uint8_t kOpSetVariable = 65, kOpSaveFlags = 56, kOpAllocRecords = 72, kOpSaveLoad = 239;
// Both marks lie below the 2048 variables a context starts with. The "LOAD" scenario sets the
// first, and the step after a load that failed sets the second, so a test can tell which way the
// script went.
constexpr uint16_t kLoadMark = 300, kFailedMark = 301;
// 129864 + 2048 / 8 + 4 x 2048: one slot with the stores a context starts with.
constexpr uint32_t kSlotSize = 138312;
// The directory starts at 3344 and has 33 entries of 64 bytes: 3344 + 33 x 64 = 5456, the first
// byte a record can take. Entries 0 to 29 are slots, 30 and 31 the persistent flags and variables,
// 32 the read-message flags.
constexpr uint32_t kRecordsStart = 5456;

// Bytes the test keeps after the save file lets its backend go.
class KeptBytes final : public engine::SaveFileBackend {
 public:
  // Only a reference is kept, so the bytes have to be declared before the save file and outlive
  // it.
  explicit KeptBytes(Bytes& b) : b_(b) {}
  bool ReadAt(uint64_t offset, void* out, size_t n) override {
    // The offset is checked first because the subtraction is unsigned and would wrap for an offset
    // past the end. With 5456 bytes, a read of 10 at 5450 has only 6 left and fails without
    // touching the output.
    if (offset > b_.size() || n > b_.size() - offset) return false;
    std::copy_n(b_.begin() + static_cast<ptrdiff_t>(offset), n, static_cast<uint8_t*>(out));
    return true;
  }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    // The bytes grow before the copy, so that a record written at the end of the file has room.
    if (offset + n > b_.size()) b_.resize(static_cast<size_t>(offset + n));
    std::copy_n(static_cast<const uint8_t*>(data), n, b_.begin() + static_cast<ptrdiff_t>(offset));
    return true;
  }
  uint64_t Length() override { return b_.size(); }
  bool Flush() override { return true; }

 private:
  Bytes& b_;
};

// A range that passes the end gives no bytes at all rather than a shorter piece, so a compare with
// a whole record fails plainly.
Bytes Range(const Bytes& b, uint64_t at, uint64_t n) {
  if (at + n > b.size()) return {};
  return Bytes(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at + n));
}

class Trenk2SaveFileTest : public ::testing::Test {
 protected:
  Trenk2SaveFileTest() {
    engine::AppState& a = ctx_->app;
    a.m_programFolder = folder_.path();
    for (std::string& f : a.m_dataFolders) f = ".\\";
    a.m_archiveNames = engine::ProgramProfile::Kolven().archive_names;
    // This has to be the name Begin writes its first scenario under.
    a.m_startScenarioName = "START";
  }
  // TRENK2's context over START = `start` (then the end) and a "LOAD" that
  // sets the load mark.
  std::unique_ptr<CScriptContext> Begin(ScenarioWriter start = {}) {
    // The writer comes by value, so the end op added here does not reach the caller's own copy.
    start.Op(0);
    ScenarioWriter load;
    load.Op(kOpSetVariable, Operands().U16(kLoadMark).Val(1)).Op(0);
    // The scenarios are on disk before the context exists, so it finds them whenever it first
    // reads one. "LOAD" is written for the tests that do not load as well.
    EXPECT_TRUE(fixtures::WriteScenarioFolder(folder_.path(), {{"START", start.Build()}, {"LOAD", load.Build()}}));
    auto s = std::make_unique<CScriptContext>();
    s->Connect(stand_ins_.Links());
    return s;
  }
  void Run(CScriptContext& s) {
    // A pass spent on a wait counts like a step. A script whose wait does not end, or that loops,
    // therefore fails the test after 200 passes instead of hanging it.
    for (int i = 0; i < 200; ++i) {
      if (!s.ResumeWait(engine_.platform()->clock().Now())) continue;
      if (s.Step() == 0) return;
    }
    ADD_FAILURE() << "the script did not end";
  }
  Bytes& File() { return stand_ins_.save_bytes->bytes; }
  // An entry begins with its record's offset as a little-endian 32-bit number, and 0 marks a free
  // entry. Entry 4 is read at 3344 + 4 x 64 = 3600.
  uint32_t Entry(uint32_t e) { return plat::GetLe32(&File()[3344 + 64 * e]); }
  fixtures::SlotFields Fields(const plat::SystemTime& t) {
    fixtures::SlotFields f;
    // The record keeps the time as eight 16-bit words with the day of the week between month and
    // day. The order here has to follow that, as the tests compare the record byte for byte.
    const uint16_t time[8] = {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
    std::copy(std::begin(time), std::end(time), f.time);
    f.thumb_width = 240;
    f.thumb_height = 180;
    // The sizes are those of a fresh context: 256 bytes hold 2048 flags, one bit for each, beside
    // 2048 variables. Other counts would change the record's length and no longer match kSlotSize.
    f.flags.assign(256, 0);
    f.variables.assign(2048, 0);
    return f;
  }

  // Members are built in the order they are declared: the engine has to come before ctx_, which is
  // taken from it, and both ctx_ and folder_ are ready when the constructor's body uses them.
  fixtures::HeadlessEngine engine_{MakeProfile("trenk2")};
  engine::EngineContext* ctx_ = engine_.context();
  fixtures::TempFolder folder_{"vn_trenk2_save"};
  engine::testing::StandIns stand_ins_{SaveLayout::Of(MakeProfile("trenk2"))};
};

TEST_F(Trenk2SaveFileTest, ANewFileHoldsItsTwoCountsAndClosesWithTheOptionValuesUnset) {
  // Declared outside the inner block, so the bytes are still there to compare after the file
  // object has gone.
  Bytes bytes;
  {
    engine::CSaveFile file(SaveLayout::Of(MakeProfile("trenk2")));
    ASSERT_TRUE(file.OpenOn(std::make_unique<KeptBytes>(bytes)));
    // Written at once: the counts, zeros elsewhere (none of KOLVEN's 13 at
    // 2888 or 3 at 3088).
    EXPECT_EQ(bytes.size(), 5456u);
    EXPECT_EQ(bytes, fixtures::NewCountsOnlySaveFile(33));
    // The values read as -1 although the bytes on disk are still zeros: the unset state is held in
    // memory until the file is closed.
    for (int32_t i = 0; i < 720; ++i) ASSERT_EQ(file.OptionValue(i), -1) << i;
    file.Close();
  }
  Bytes want = fixtures::NewCountsOnlySaveFile(33);
  // Closing writes the 720 option values: 720 x 4 = 2880 bytes, from 8 up to 2888. An unset value
  // is -1, which is four bytes of 0xFF.
  std::fill(want.begin() + 8, want.begin() + 2888, 0xFF);
  EXPECT_EQ(bytes, want);
  // KOLVEN's new file keeps its settings.
  Bytes kolven;
  // No layout is passed here, so the file takes the class's default one, which is KOLVEN's.
  engine::CSaveFile k;
  ASSERT_TRUE(k.OpenOn(std::make_unique<KeptBytes>(kolven)));
  EXPECT_EQ(kolven, fixtures::NewSaveFile(53));
}

TEST_F(Trenk2SaveFileTest, OpTwoThirtyNineSavesSlotFourAsTheWholeRecord) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(7).Val(1234));
  // Variable 2047 is the last of the 2048, so the compare also covers the end of the record, and
  // -5 checks that the sign is kept.
  w.Op(kOpSetVariable, Operands().U16(2047).Val(-5));
  w.Op(kOpSaveLoad, Operands().U8(1).Val(4).Val(-1));
  auto s = Begin(w);
  // Flag 9 is bit 1 of byte 1 (9 = 8 + 1), which is why the expected record has 0x02 in flags[1].
  s->m_flags->SetBit(9, 1);
  s->SetSaveTitle(engine::Sjis("第二章"));
  stand_ins_.layers.thumbnail_byte = 0x5A;
  // Read before the run and compared down to the milliseconds, so the save has to see the same
  // local time as this line.
  const plat::SystemTime t = engine_.platform()->LocalTime();
  Run(*s);
  EXPECT_EQ(engine::ScriptCore::SaveFileLayout().SlotSize(256, 2048), kSlotSize);
  // Slot 4 is the only record, and it goes straight to 5456: the slots before it get no room of
  // their own on a save. The file ends at 5456 + 138312 = 143768.
  ASSERT_EQ(File().size(), kRecordsStart + kSlotSize);
  EXPECT_EQ(Entry(4), kRecordsStart);
  fixtures::SlotFields f = Fields(t);
  f.thumb_byte = 0x5A;
  f.title = engine::Sjis("第二章");
  f.flags[1] = 0x02;
  f.variables[7] = 1234;
  f.variables[2047] = -5;
  EXPECT_EQ(Range(File(), kRecordsStart, kSlotSize), fixtures::SlotRecord(f));
  EXPECT_TRUE(stand_ins_.log.Has("thumbnail -1")) << "the thumbnail of the shown screen";
}

TEST_F(Trenk2SaveFileTest, PersistentRecordsFollowTheSlotsRoomAndReadMessageRecordsLeaveTheSlotsAlone) {
  // Op 72 on a new file: both records after the room of all 30 slots
  // (5456 + 30 x 138312 = 4154816), the variable record right after the
  // flag record (4 + 256 + 4 bytes for 2048 flags).
  {
    ScenarioWriter w;
    w.Op(kOpAllocRecords, Operands().U16(2048).U16(2048));
    auto s = Begin(w);
    Run(*s);
    EXPECT_EQ(Entry(30), kRecordsStart + 30 * kSlotSize);
    EXPECT_EQ(Entry(31), Entry(30) + 264);
    // The variable record is a 4-byte head and 2048 values of 4 bytes, 8196 in all. The file ends
    // at 4154816 + 264 + 8196 = 4163276, even though no slot has been saved.
    EXPECT_EQ(File().size(), Entry(31) + 4 + 4 * 2048);
  }
  // The read-message block written first, 30 slots after it, then op 56:
  // every slot's bytes stay as they were.
  stand_ins_.save.OpenOn(std::make_unique<engine::MemorySaveBackend>(fixtures::NewCountsOnlySaveFile(33)));
  ASSERT_TRUE(stand_ins_.save.IsOpen());
  // The pointer belonged to the backend that OpenOn has just replaced. File and Entry must not be
  // used from here on.
  stand_ins_.save_bytes = nullptr;
  ScenarioWriter w;
  w.Op(kOpSaveFlags, Operands().U16(0).U16(15));
  auto s = Begin(w);
  ASSERT_TRUE(s->m_globalFlags->Resize(2048));
  s->m_globalFlagsReady = 1;
  ASSERT_TRUE(s->SaveSystemData());
  // In an empty file the read-message record takes the first free place, the one a slot would
  // otherwise get, so the 30 slots that follow all lie higher than usual.
  EXPECT_EQ(stand_ins_.save.EntryOffset(32), kRecordsStart);
  for (int32_t slot = 0; slot < 30; ++slot) {
    // Variable 1 holds the slot's number, so the 30 records differ and one written over another
    // shows up in the compare.
    s->SetVariable(1, slot);
    ASSERT_TRUE(s->SaveToSlot(slot, -1));
  }
  // Goes by the directory at the time of the call, so it would notice a slot whose entry had
  // changed as well as one whose bytes had.
  auto slot_bytes = [&] {
    std::vector<Bytes> out;
    for (uint32_t slot = 0; slot < 30; ++slot) {
      Bytes b(kSlotSize);
      EXPECT_TRUE(stand_ins_.save.ReadAt(stand_ins_.save.EntryOffset(slot), b.data(), b.size()));
      out.push_back(std::move(b));
    }
    return out;
  };
  const std::vector<Bytes> before = slot_bytes();
  // The place used on a new file, 4154816, now lies inside the slots, as the read-message record
  // pushed them up. The flag record has to go to the end instead, or it would overwrite a slot.
  const uint64_t end = stand_ins_.save.Length();
  Run(*s);
  EXPECT_EQ(stand_ins_.save.EntryOffset(30), end) << "op 56's record goes to the file's end";
  EXPECT_EQ(slot_bytes(), before);
  // A grown read-message store no longer fits its room before slot 0: it
  // moves to the end, the slots still as they were.
  ASSERT_TRUE(s->m_globalFlags->Resize(s->m_globalFlags->m_bitCount + 4096));
  const uint64_t end2 = stand_ins_.save.Length();
  ASSERT_TRUE(s->SaveSystemData());
  EXPECT_EQ(stand_ins_.save.EntryOffset(32), end2);
  EXPECT_EQ(slot_bytes(), before);
}

// ---------------------------------------------------------------------------
// Loads.

struct LoadCase {
  const char* what;
  bool record;         // slot 2 has a record
  uint64_t cut;        // its record cut to this many bytes (0: whole)
  bool loads;
  int32_t variable;    // variable 7 afterwards
  int32_t option_var;  // the option check box's variable afterwards
  const char* box;     // the message shown ("" none)
};

TEST_F(Trenk2SaveFileTest, LoadsAsATable) {
  // Variable 7 is 3 before the load and 1234 in the record, and the check box's variable is 0
  // before and 1 in the header. A failed load has to leave 3 and 0, even when only the last of the
  // 138312 bytes is gone.
  const std::vector<LoadCase> cases = {
      {"an empty slot", false, 0, false, 3, 0, "セーブデータがありません。"},
      {"a record cut short", true, kSlotSize - 1, false, 3, 0, "セーブデータの読み込みに失敗しました。"},
      {"a record cut in its thumbnail", true, 100, false, 3, 0, "セーブデータの読み込みに失敗しました。"},
      {"a good record", true, 0, true, 1234, 1, ""},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = fixtures::NewCountsOnlySaveFile(33);
    // The check box's header value (page 0, group 0, item 1) is 1.
    plat::PutLe32(&file[8 + 4 * 1], 1);
    if (c.record) {
      fixtures::SlotFields f = Fields(plat::SystemTime{2001, 2, 6, 3, 4, 5, 6, 7});
      f.variables[7] = 1234;
      f.title = "SAVED";
      Bytes r = fixtures::SlotRecord(f);
      if (c.cut) r.resize(c.cut);
      // The entry is set before the record is appended, because the file's size at this moment,
      // 5456, is where the record will start.
      fixtures::SetSaveEntry(file, 2, static_cast<uint32_t>(file.size()));
      file.insert(file.end(), r.begin(), r.end());
    }
    stand_ins_.save.OpenOn(std::make_unique<engine::MemorySaveBackend>(file));
    // The list of shown boxes runs on through the whole table, so a row counts only what came
    // after this point.
    const size_t boxes = engine_.Boxes().size();
    // Op 239's load; the script goes on past it only when the load failed.
    ScenarioWriter w;
    w.Op(kOpSaveLoad, Operands().U8(2).Val(2));
    w.Op(kOpSetVariable, Operands().U16(kFailedMark).Val(1));
    auto s = Begin(w);
    engine::OptionPageSet& pages = *s->OptionPages();
    // The items have to be defined before the run: a load hands the header's values back through
    // them, here from item 1 to variable 20.
    pages.DefinePage(0, "P");
    pages.DefineGroup(0, 0, "G");
    pages.AddCheck(0, 0, 1, 20, "C");
    s->SetVariable(20, 0);
    s->SetVariable(7, 3);
    Run(*s);
    EXPECT_EQ(s->m_variables->Get(kFailedMark), c.loads ? 0 : 1);
    EXPECT_EQ(s->m_variables->Get(kLoadMark), c.loads ? 1 : 0) << "\"LOAD\" runs after a load";
    EXPECT_EQ(s->m_variables->Get(7), c.variable);
    EXPECT_EQ(s->m_variables->Get(20), c.option_var) << "the option values only after a whole record";
    const std::vector<std::string> shown = engine_.Boxes();
    // An empty text starts with its closing zero, so this is false only for the row whose load
    // succeeds.
    if (*c.box) {
      ASSERT_EQ(shown.size(), boxes + 1);
      EXPECT_EQ(shown.back(), engine::Sjis(c.box));
    } else {
      EXPECT_EQ(shown.size(), boxes);
      uint8_t info[160];
      s->GetSaveInfo(info);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(info)), "SAVED");
    }
  }
}

TEST_F(Trenk2SaveFileTest, TheOptionValuesGoBackByTheirItemsRules) {
  Bytes file = fixtures::NewCountsOnlySaveFile(33);
  fixtures::SlotFields f = Fields(plat::SystemTime{2001, 2, 6, 3, 4, 5, 6, 7});
  // 55 stands in the record for the two variables that the option values must leave alone, 10 and
  // 15.
  f.variables[10] = 55;
  f.variables[15] = 55;
  fixtures::SetSaveEntry(file, 0, static_cast<uint32_t>(file.size()));
  const Bytes r = fixtures::SlotRecord(f);
  file.insert(file.end(), r.begin(), r.end());
  stand_ins_.save.OpenOn(std::make_unique<engine::MemorySaveBackend>(file));
  auto s = Begin();
  engine::OptionPageSet& pages = *s->OptionPages();
  pages.DefinePage(0, "P0");
  pages.DefineGroup(0, 0, "G0");
  pages.AddRadio(0, 0, 0, 10, "R0");
  pages.DefineGroup(0, 1, "G1");
  pages.DefinePage(1, "P1");
  pages.DefineGroup(1, 2, "G2");
  pages.AddCheck(1, 2, 0, 11, "C");
  // With 100 positions up to a maximum of 100, a slider's position and its value are the same
  // number.
  auto slider = [](uint16_t var, uint16_t check, uint32_t has_check) {
    auto d = std::make_unique<engine::COptionSliderDef>("S", 0);
    d->m_positions = 100;
    d->m_maximum = 100;
    d->m_variable = var;
    d->m_checkVariable = check;
    d->m_hasCheck = has_check;
    return d;
  };
  pages.AddSlider(1, 2, 1, slider(12, 13, 1));
  pages.AddSlider(1, 2, 2, slider(14, 15, 0));
  // The header's values as the pages left them.
  auto put = [&](int32_t page, int32_t group, int32_t item, int32_t v) {
    stand_ins_.save.SetOptionValue(engine::OptionPageSet::ValueIndex(page, group, item), v);
  };
  put(0, 0, 0, -1);          // a radio not chosen
  put(1, 2, 0, 0);           // a check box off
  // A slider's value is in the low 16 bits and its check box in the high ones: 37 + 65536 = 65573
  // gives 37 to variable 12 and 1 to variable 13.
  put(1, 2, 1, 37 + 65536);  // a slider at 37 with its check on
  put(1, 2, 2, 90);          // a slider without a check box
  // 99 is in neither the record nor the header, so a variable that still holds it after the load
  // was not written by either.
  for (int32_t v = 10; v <= 15; ++v) s->SetVariable(v, 99);
  ASSERT_TRUE(s->LoadFromSlot(0));
  EXPECT_EQ(s->m_variables->Get(10), 55) << "a radio's -1 leaves the record's value";
  EXPECT_EQ(s->m_variables->Get(11), 0);
  EXPECT_EQ(s->m_variables->Get(12), 37);
  EXPECT_EQ(s->m_variables->Get(13), 1);
  EXPECT_EQ(s->m_variables->Get(14), 90);
  EXPECT_EQ(s->m_variables->Get(15), 55) << "a slider without a check box leaves its check variable";
}

struct NewestCase {
  const char* what;
  std::vector<std::pair<uint32_t, plat::SystemTime>> slots;
  int32_t newest;
};

TEST_F(Trenk2SaveFileTest, TheNewestSlotAsATable) {
  // The fields run year, month, day of the week, day, hour, minute, second, so a is 3 February
  // 2001, 04:05:06. The day of the week is 0 throughout and cannot decide a row.
  const plat::SystemTime a{2001, 2, 0, 3, 4, 5, 6, 0}, later_day{2001, 2, 0, 4, 1, 0, 0, 0},
      later_second{2001, 2, 0, 3, 4, 5, 7, 0}, next_year{2002, 1, 0, 1, 0, 0, 0, 0};
  // In the last row slot 12 comes first in the file and slot 5 after it, yet 5 wins: a tie goes by
  // the slot's number, not by the record's place.
  const std::vector<NewestCase> cases = {
      {"no slot", {}, -1},
      {"one slot", {{7, a}}, 7},
      {"a later day wins over an earlier hour", {{3, later_day}, {9, a}}, 3},
      {"equal dates: the later time", {{2, a}, {20, later_second}}, 20},
      {"the year", {{29, next_year}, {0, later_second}}, 29},
      {"equal times: the lower slot", {{12, a}, {5, a}}, 5},
  };
  for (const NewestCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = fixtures::NewCountsOnlySaveFile(33);
    for (const auto& [slot, t] : c.slots) {
      fixtures::SetSaveEntry(file, slot, static_cast<uint32_t>(file.size()));
      const Bytes r = fixtures::SlotRecord(Fields(t));
      file.insert(file.end(), r.begin(), r.end());
    }
    stand_ins_.save.OpenOn(std::make_unique<engine::MemorySaveBackend>(file));
    auto s = Begin();
    EXPECT_EQ(s->FindNewestSlot(), c.newest);
  }
}

// ---------------------------------------------------------------------------
// The slot lists of the pages.

TEST_F(Trenk2SaveFileTest, TheImagePageListsEverySlotButOneWhoseThumbnailPassesTheEnd) {
  Bytes file = fixtures::NewCountsOnlySaveFile(33);
  fixtures::SlotFields f = Fields(plat::SystemTime{2001, 2, 6, 3, 4, 5, 6, 7});
  f.title = "ONE";
  fixtures::SetSaveEntry(file, 1, static_cast<uint32_t>(file.size()));
  Bytes r = fixtures::SlotRecord(f);
  file.insert(file.end(), r.begin(), r.end());
  // Slot 5's record holds its time and part of its thumbnail only.
  fixtures::SetSaveEntry(file, 5, static_cast<uint32_t>(file.size()));
  // Slot 5 starts at 5456 + 138312 = 143768 with only 1000 bytes behind it: enough for the 16
  // bytes of time, far too few for a picture of 240 x 180.
  file.insert(file.end(), r.begin(), r.begin() + 1000);
  // This offset is already 10 bytes past the end, so not even the time can be read.
  fixtures::SetSaveEntry(file, 6, static_cast<uint32_t>(file.size() + 10));
  engine::CSaveFile save(SaveLayout::Of(MakeProfile("trenk2")));
  save.OpenOn(std::make_unique<engine::MemorySaveBackend>(file));
  std::vector<uint32_t> offsets(33);
  std::vector<plat::SystemTime> times(33);
  std::vector<std::array<uint8_t, 160>> infos(33);
  engine::ReadSlotDirectory(&save, save.layout(), offsets, times, infos);
  EXPECT_EQ(offsets[1], kRecordsStart);
  EXPECT_EQ(times[1].second, 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(infos[1].data())), "ONE");
  EXPECT_EQ(offsets[5], 0u) << "a thumbnail past the end: that slot free";
  EXPECT_EQ(offsets[6], 0u);
}

TEST_F(Trenk2SaveFileTest, TheTextPageListReadsTheInformationAfterTheTime) {
  Bytes file = fixtures::NewCountsOnlySaveFile(33);
  // This page's record is 16 bytes of time and two text fields of 80, 176 in all, with no
  // thumbnail between them.
  auto text_record = [](uint16_t second, const std::string& title) {
    Bytes b;
    const uint16_t time[8] = {2001, 2, 6, 3, 4, 5, second, 0};
    for (uint16_t v : time) fixtures::AppendU16(b, v);
    fixtures::AppendField(b, title, 80);
    fixtures::AppendField(b, "", 80);
    return b;
  };
  // The first and the last slot, so a list that stops one short is noticed. The slot's number is
  // also the second and part of the title, which ties a row to its record.
  for (uint32_t slot : {0u, 29u}) {
    fixtures::SetSaveEntry(file, slot, static_cast<uint32_t>(file.size()));
    const Bytes r = text_record(static_cast<uint16_t>(slot), "S" + std::to_string(slot));
    file.insert(file.end(), r.begin(), r.end());
  }
  // Slot 3's information would run past the end.
  fixtures::SetSaveEntry(file, 3, static_cast<uint32_t>(file.size() - 100));
  engine::CSaveFile save(SaveLayout::Of(MakeProfile("trenk2")));
  save.OpenOn(std::make_unique<engine::MemorySaveBackend>(file));
  std::vector<uint32_t> offsets(30);
  std::vector<plat::SystemTime> times(30);
  std::vector<std::array<uint8_t, 160>> infos(30);
  ReadTextPageDirectory(&save, save.layout(), offsets, times, infos);
  EXPECT_EQ(offsets[0], kRecordsStart);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(infos[0].data())), "S0");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(infos[29].data())), "S29");
  EXPECT_EQ(times[29].second, 29);
  EXPECT_EQ(offsets[3], 0u);
  // A file shorter than its slot area lists nothing.
  engine::CSaveFile short_file(SaveLayout::Of(MakeProfile("trenk2")));
  // 5000 bytes end inside the directory, which runs to 5456. The vectors still hold the offsets of
  // the call before, so the zeros below have to come from this one.
  short_file.OpenOn(std::make_unique<engine::MemorySaveBackend>(Range(file, 0, 5000)));
  ReadTextPageDirectory(&short_file, short_file.layout(), offsets, times, infos);
  EXPECT_TRUE(std::all_of(offsets.begin(), offsets.end(), [](uint32_t o) { return o == 0; }));
}

}  // namespace
}  // namespace trenk2::testing
