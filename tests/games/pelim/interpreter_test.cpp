// PELIM's interpreter on its real context over the recording stand-ins of
// the main window and its objects: the table and each code's origin, a
// sample of commands from every origin, the step (the start, the history
// view, the queued system entries, the popup menu's yield), the read marks
// and the persistent ranges on the save container, and the cipher.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../app/fake_engine.h"
#include "../dorva/container_host.h"
#include "branch2/script/opcode_table.h"
#include "engine/engine_settings.h"
#include "engine/option_page_model.h"
#include "engine/text_helpers.h"
#include "fixtures/container_writer.h"
#include "fixtures/memory_data_set.h"
#include "games/pelim/script/opcode_table.h"
#include "games/pelim/script/pelim_cipher.h"
#include "games/pelim/script/script_context.h"
#include "games/pelim/sound/music_routines.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/trenk2/script/opcode_table.h"
#include "games/vantis/script/opcode_table.h"
#include "platform/files.h"
#include "script/opcode_table_checks.h"
#include "script/script_fixture.h"
#include "sound/cd_audio_player.h"

namespace pelim::testing {
namespace {

using engine::Sjis;
using fixtures::Bytes;
using fixtures::ContainerFile;
using fixtures::FlagRecord;
using fixtures::Operands;
using fixtures::ScenarioWriter;
using fixtures::VariableRecord;

constexpr uint8_t kOpSetVariable = 65, kOpStartTimer = 241, kOpWaitTimer = 242;
// Variable 200 is the sign that a script got through: the tests append "set 200 to 1" behind the
// commands under test, so it stays 0 if the interpreter stops or loses its place on the way.
constexpr uint16_t kDone = 200;

// --- The table ---------------------------------------------------------------------------

TEST(PelimTable, HoldsExactlyItsCodes) {
  const std::set<int> codes = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  16,  17,  18,  19,  20,  21,  22,  23,  24,
      32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  48,  49,  50,  51,  52,
      53,  54,  55,  56,  57,  58,  59,  60,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
      76,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  96,  97,  98,  99,  100,
      101, 102, 103, 104, 105, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126,
      127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 144, 145, 146, 159, 160, 161, 162, 163, 164,
      165, 166, 167, 176, 177, 190, 191, 208, 209, 210, 211, 212, 215, 218, 224, 225, 226, 227, 228, 229,
      230, 231, 232, 233, 240, 241, 242, 243, 244, 245, 248, 249, 250, 251, 252, 253, 255};
  ASSERT_EQ(codes.size(), 157u);
  const engine::OpcodeTable& t = PelimOpcodeTable();
  // The list above has 157 codes because it counts op 0; the table's own count is one lower, 156.
  EXPECT_EQ(t.Count(), 156) << "op 0 is the step's own";
  EXPECT_EQ(engine::testing::HandledCodes(t), codes);
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(OriginOf(static_cast<uint8_t>(c)) != Origin::kNone, c != 0 && codes.count(c) == 1) << c;
  // Against SORBE's table.
  const engine::testing::CodeDifference d = engine::testing::CompareCodes(codes, sorbe::SorbeOpcodeTable());
  // The first set holds codes PELIM has and SORBE lacks, the second the reverse. Op 247 is
  // therefore without a handler here, which the sample of commands below relies on when it has 247
  // passed over by its length.
  EXPECT_EQ(d.added, (std::set<int>{120, 127, 136, 137, 165, 176, 177, 208, 209, 210, 211, 212}));
  EXPECT_EQ(d.lacking, (std::set<int>{247}));
}

// One origin with the table its entries are compared against and the codes expected to come from
// it.
struct OriginRow {
  Origin origin;
  const engine::OpcodeTable* table;  // null: checked by its own row below
  std::vector<int> codes;
};

// The rows hold 141 codes and the single checks after the loop the other 15 (seven ignored
// commands, 42, 56, 57, 74, 112, 145, 176 and 177), which makes the 156 of the table. A code added
// to PELIM needs a place in one of the two, or its origin goes unchecked here.
TEST(PelimTable, EachEntryIsItsOriginsHandler) {
  const engine::OpcodeTable& container = dorva::testing::ContainerTable();
  const std::vector<OriginRow> rows = {
      {Origin::kKolven, &engine::KolvenOpcodeTable(),
       {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  16,  17,  18,  19,  20,  21,  22,  23,  24,  32,  33,
        34,  35,  36,  37,  39,  40,  43,  44,  45,  46,  48,  49,  50,  51,  52,  53,  54,  55,  59,  60,  64,
        65,  66,  67,  68,  69,  70,  71,  73,  76,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,
        92,  93,  96,  97,  98,  99,  101, 105, 118, 119, 121, 123, 125, 126, 128, 129, 130, 131, 132, 133, 134,
        135, 137, 159, 160, 161, 162, 163, 165, 166, 167, 208, 209, 210, 211, 212, 215, 218, 224, 230, 231, 232,
        241, 242, 243, 244, 245, 248, 249, 250, 251, 252, 253, 255}},
      {Origin::kMastov, &branch2::MastovOpcodeTable(), {38, 144, 146}},
      {Origin::kTrenk2, &trenk2::Trenk2OpcodeTable(), {41, 58, 75, 122, 127, 136, 164, 240}},
      {Origin::kDorva, &container, {72}},
      {Origin::kVantis, &vantis::VantisOpcodeTable(), {116, 120}},
      {Origin::kSorbe, &sorbe::SorbeOpcodeTable(), {113, 114, 115, 117, 124, 225, 226, 227, 228, 229}},
  };
  const engine::OpcodeTable& t = PelimOpcodeTable();
  for (const OriginRow& row : rows) {
    SCOPED_TRACE(std::string(OriginName(row.origin)));
    for (int code : row.codes) {
      const auto c = static_cast<uint8_t>(code);
      EXPECT_EQ(OriginOf(c), row.origin) << code;
      // An entry is a handler together with its argument, so both have to match the origin's
      // entry; the same handler with another argument would be a different command.
      EXPECT_EQ(t[c].handler, (*row.table)[c].handler) << code;
      EXPECT_EQ(t[c].arg, (*row.table)[c].arg) << code;
    }
  }
  // MASTOV's commands that only end the wait.
  for (uint8_t c : {100, 102, 103, 104, 190, 191, 233}) {
    EXPECT_EQ(OriginOf(c), Origin::kMastov) << int(c);
    EXPECT_EQ(t[c].handler, &branch2::IgnoredCommand) << int(c);
  }
  // PELIM's forms: op 42 TRENK2's close at once, 56, 57 and 74 the
  // container's commands.
  EXPECT_EQ(OriginOf(42), Origin::kSorbe);
  // The recorded origin and the handler differ on purpose here: op 42 counts as SORBE's, yet runs
  // TRENK2's handler with argument 1. The inequality with SORBE's handler keeps the two from being
  // merged unnoticed.
  EXPECT_EQ(t[42].handler, trenk2::Trenk2OpcodeTable()[42].handler);
  EXPECT_EQ(t[42].arg, 1);
  EXPECT_NE(t[42].handler, sorbe::SorbeOpcodeTable()[42].handler);
  EXPECT_EQ(OriginOf(74), Origin::kSorbe);
  for (uint8_t c : {56, 57, 74}) EXPECT_EQ(t[c].handler, container[c].handler) << int(c);
  for (uint8_t c : {56, 57, 112, 145}) EXPECT_EQ(OriginOf(c), Origin::kPelim) << int(c);
  for (uint8_t c : {176, 177}) EXPECT_EQ(OriginOf(c), Origin::kDorva) << int(c);
  // PELIM's music commands.
  EXPECT_EQ(t[112].handler, &CmdLoadMusic);
  EXPECT_EQ(t[145].handler, &CmdPlayCdTrack);
}

// --- On the context -------------------------------------------------------------------------

class PelimInterpreterTest : public engine::testing::ScriptFixture {
 protected:
  // Writes the scenarios and returns a connected context that has not run anything yet, so a test
  // can still set flags, variables or a queued jump before the first idle call. `w` becomes START
  // and replaces an entry of that name in `others`; the options `o` apply to START alone.
  std::unique_ptr<CScriptContext> Begin(const ScenarioWriter& w, std::map<std::string, Bytes> others = {},
                                        const fixtures::ScenarioOptions& o = {}) {
    others["START"] = w.Build(o);
    WriteScenarios(others);
    auto s = std::make_unique<CScriptContext>();
    Connect(*s);
    return s;
  }
  // The message windows are swapped for the recording ones before the links are handed over, so
  // the window commands end up in `windows_.calls`, where the tests compare them as text.
  void Connect(CScriptContext& s) {
    engine::ScriptLinks links = stand_ins_.Links();
    links.messages = &windows_;
    s.Connect(links);
  }
  // START = `w`, then the done variable set and the end.
  std::unique_ptr<CScriptContext> RunToDone(ScenarioWriter& w, std::map<std::string, Bytes> others = {}) {
    // This appends to the caller's writer. A writer passed a second time then holds two endings,
    // which does no harm: the first op 0 ends the run, and what follows it is not reached. The
    // result of the run is not checked here, so callers look at variable 200 or at the values they
    // expect.
    w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
    auto s = Begin(w, std::move(others));
    RunToEnd(*s, 200);
    return s;
  }
  std::unique_ptr<CScriptContext> RunOne(uint8_t op, const Operands& operands) {
    ScenarioWriter w;
    w.Op(op, operands);
    return RunToDone(w);
  }
  // The path is asked of PELIM's own container object, so the tests put and read the very file the
  // commands work on.
  std::filesystem::path ContainerPath() { return PelimSaveContainer().Path(); }
  // ASSERT_TRUE leaves this helper only; after a failed write the test itself carries on, with the
  // failure recorded.
  void PutContainer(const Bytes& bytes) { ASSERT_TRUE(fixtures::WriteBytes(ContainerPath(), bytes)); }
  Bytes ContainerBytes() {
    Bytes b;
    plat::ReadWholeFile(ContainerPath(), b);
    return b;
  }

  engine::testing::RecordingMessages windows_{stand_ins_.log};
};

// Connecting alone loads no scenario: the state is still "start pending". The casts at the end
// matter because handlers taken over from SORBE and DORVA reach the context through those
// functions and need a non-null answer from PELIM's class.
TEST_F(PelimInterpreterTest, ConstructionLeavesTheStartPendingWithTheProfilesStores) {
  ScenarioWriter w;
  w.Op(0);
  auto s = Begin(w);
  EXPECT_EQ(s->GetWaitState(), engine::kStateStartPending);
  EXPECT_EQ(s->FlagCount(), 2048u);
  EXPECT_EQ(s->VariableCount(), 2048u);
  EXPECT_EQ(s->m_stopped, 0u);
  EXPECT_EQ(PelimContext(*s), s.get());
  EXPECT_NE(sorbe::SorbeContext(*s), nullptr) << "SORBE's handlers find PELIM's context";
  EXPECT_NE(dorva::ContainerScript(*s), nullptr);
}

// One sample per origin, on the stand-ins: what the command left.
TEST_F(PelimInterpreterTest, CommandsOfEveryOrigin) {
  // An even speed for the op 38 case, which expects half of it: 40 gives the recorded "speed 1
  // 20".
  ctx_->settings.m_messageSpeed = 40;
  // Starts with the tracks 2 to 17, so the 3 and 9 of the op 144 case can come from the command
  // alone. It is declared outside the loop and outlives the context of every case.
  engine::CCdAudioPlayer cd(platform_->queue(), nullptr, nullptr, platform_->vclock(), -1, 2, 17);
  // `write` emits the commands under test, `before` works on the connected context ahead of the
  // first idle call, and `check` looks at what is left after the end. An empty `before` is
  // skipped.
  struct Case {
    const char* name;
    std::function<void(ScenarioWriter&)> write;
    std::function<void(CScriptContext&)> before;
    std::function<void(CScriptContext&)> check;
  };
  const std::vector<Case> cases = {
      {"op 116 with -3 does nothing",
       [](ScenarioWriter& w) { w.Op(116, Operands().Name("SE01").Val(-3)); }, {},
       [](CScriptContext& s) {
         // All 32 channels are looked at, because a negative number that was wrapped instead of
         // refused would land on a valid one: -3 + 32 = 29.
         for (int32_t ch = 0; ch < 32; ++ch) EXPECT_EQ(s.GetChannelState(ch), 0) << ch;
       }},
      {"op 116 with 33 takes channel 1",
       [](ScenarioWriter& w) { w.Op(116, Operands().Name("SE01").Val(33)); }, {},
       [](CScriptContext& s) {
         // The channel wraps at 32: 33 - 32 = 1. State and file name are both found under channel
         // 1, and nothing is kept under the number the script gave.
         EXPECT_NE(s.GetChannelState(1), 0);
         EXPECT_STREQ(s.m_channelFile[1], "SE01");
         EXPECT_EQ(s.GetChannelState(33), 0);
       }},
      {"op 38 on gives the window half the message speed",
       [](ScenarioWriter& w) { w.Op(38, Operands().U8(1).Val(1)); }, {},
       [this](CScriptContext&) { EXPECT_EQ(windows_.calls, std::vector<std::string>{"speed 1 20"}); }},
      {"op 41 opens at once",
       [](ScenarioWriter& w) { w.Op(41, Operands().U8(1)); }, {},
       [this](CScriptContext&) { EXPECT_EQ(windows_.calls, std::vector<std::string>{"open 1"}); }},
      {"op 42 closes at once and leaves no choice window",
       [](ScenarioWriter& w) { w.Op(42, Operands().U8(2)); }, [](CScriptContext& s) { s.m_choiceWindow = 3; },
       [this](CScriptContext& s) {
         // The choice window is set to 3 beforehand while the command closes window 2, so the -1
         // shows that the entry is dropped whichever window is closed.
         EXPECT_EQ(windows_.calls, std::vector<std::string>{"close 2"});
         EXPECT_EQ(s.m_choiceWindow, -1);
       }},
      {"op 75 with query 3 leaves its variable",
       [](ScenarioWriter& w) { w.Op(kOpSetVariable, Operands().U16(7).Val(99)).Op(75, Operands().U16(7).U8(3)); },
       {}, [](CScriptContext& s) { EXPECT_EQ(s.m_variables->Get(7), 99); }},
      {"op 225 stores SORBE's title of the automatic reading",
       [](ScenarioWriter& w) {
         // The page comes first, since op 225 puts its group 0 on page 0. The title passed here is
         // not the one stored: the check below expects SORBE's wording in its place.
         w.Op(224, Operands().U8(0).Name("P"));
         w.Op(225, Operands().U8(0).U8(0).Text(Sjis("自動送り設定")));
       },
       {},
       [](CScriptContext& s) {
         const engine::COptionGroupDef* g = s.OptionPages()->Group(0, 0);
         ASSERT_NE(g, nullptr);
         EXPECT_EQ(g->m_title, Sjis("ｵｰﾄｸﾘｯｸ設定"));
       }},
      {"op 226's label ends at its first space",
       [](ScenarioWriter& w) {
         // Page and group are defined ahead of the item that refers to them. Of the label "AB CD"
         // just "AB" is kept.
         w.Op(224, Operands().U8(0).Name("P")).Op(225, Operands().U8(0).U8(0).Text("G"));
         w.Op(226, Operands().U8(0).U8(0).U8(0).U16(10).Text("AB CD"));
       },
       {},
       [](CScriptContext& s) {
         const engine::COptionItemDef* item = s.OptionPages()->Item(0, 0, 0);
         ASSERT_NE(item, nullptr);
         EXPECT_EQ(item->m_text, "AB");
       }},
      {"op 144 sets the range on the CD player",
       [](ScenarioWriter& w) { w.Op(144, Operands().Val(3).Val(9)); }, [&cd](CScriptContext& s) { s.SetCdAudio(&cd); },
       [&cd](CScriptContext&) {
         EXPECT_EQ(cd.firstTrack(), 3);
         EXPECT_EQ(cd.lastTrack(), 9);
       }},
      {"op 247 is passed over by its length",
       [](ScenarioWriter& w) { w.Op(247, Operands().U8(1).Val(2).Name("X")); }, {}, [](CScriptContext&) {}},
      {"op 55 option 18 sets the switch of the menu commands",
       [](ScenarioWriter& w) { w.Op(55, Operands().U8(18).U8(1)); }, {},
       [this](CScriptContext&) { EXPECT_EQ(ctx_->settings.m_scriptedLoadSave, 1); }},
      {"the MASTOV no-operations and the commands still to come are passed over",
       [](ScenarioWriter& w) {
         w.Op(100, Operands().Val(1)).Op(233, Operands().U8(1));
         w.Op(176, Operands().U8(0).U16(1)).Op(177, Operands().U16(1).U16(2));
       },
       {}, [](CScriptContext&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder and the settings outlive the context of a case, so both are reset for each
    // turn. Otherwise the exact comparison of the calls would see those of earlier cases, and the
    // switch set by op 55 would carry over.
    windows_.calls.clear();
    ctx_->settings.m_scriptedLoadSave = 0;
    ScenarioWriter w;
    c.write(w);
    w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
    auto s = Begin(w);
    if (c.before) c.before(*s);
    EXPECT_GT(RunToEnd(*s, 50), 0);
    // Reaching this variable shows that the commands were left at the right offset; a wrong length
    // would have the interpreter read the rest of the script out of step.
    EXPECT_EQ(s->m_variables->Get(kDone), 1);
    EXPECT_EQ(s->m_stopped, 0u);
    c.check(*s);
    // Detaches the shared player before this turn's context is destroyed.
    s->SetCdAudio(nullptr);
  }
  EXPECT_TRUE(Boxes().empty());
}

// The main window's effect and voice sets: each lookup recorded.
class SoundHost final : public engine::testing::StandInHost {
 public:
  using StandInHost::StandInHost;
  // The lookup is handed to the data set as it comes, name and quiet flag included, and the set's
  // `opened` list shows it afterwards, misses too. Null tells the command that there is no such
  // file.
  engine::IDataSet* FindSeFile(std::string_view name, bool quiet) override {
    return effects.OpenFile(name, quiet) ? &effects : nullptr;
  }
  engine::IDataSet* FindVoiceFile(std::string_view name, bool quiet) override {
    return voices.OpenFile(name, quiet) ? &voices : nullptr;
  }
  fixtures::MemoryDataSet effects, voices;
};

// A running sound system whose loads are recorded.
class LoadingSound final : public engine::testing::FakeSound {
 public:
  explicit LoadingSound(engine::testing::EngineLog& log) : FakeSound(log, 0, 0) {}
  uint8_t GetStatus() const override { return 0; }
  // Claims success without touching the data, so a test sees which channel a file was meant for
  // and needs no decodable sound.
  bool LoadSoundFrom(engine::IDataSet&, uint32_t, int32_t ch) override {
    loads.push_back(ch);
    return true;
  }
  std::vector<int32_t> loads;
};

// The file names are chosen so that a helpful lookup would show: "SE02" exists just as "SE02.WAV",
// and a second try with the extension would add an entry to `opened` and a load. Effects are
// looked up with quiet false, voices with quiet true.
TEST_F(PelimInterpreterTest, EffectsAndVoicesAreLookedUpOnceByTheirExactNames) {
  engine::testing::EngineLog log;
  LoadingSound sound(log);
  SoundHost host(stand_ins_.log);
  host.effects.files = {{"SE01", Bytes(8, 1)}, {"SE02.WAV", Bytes(8, 2)}};
  host.voices.files = {{"V001", Bytes(8, 3)}};
  ScenarioWriter w;
  w.Op(116, Operands().Name("SE01").Val(33));
  w.Op(116, Operands().Name("SE02").Val(2));
  w.Op(116, Operands().Name("SE01").Val(-3));
  w.Op(120, Operands().Name("V001"));
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  WriteScenarios({{"START", w.Build()}});
  // Connected by hand and not through Begin, because host and sound system are this test's own.
  // The context is declared after both and is therefore destroyed before them.
  CScriptContext s;
  engine::ScriptLinks links = stand_ins_.Links();
  links.host = &host;
  links.soundSystem = &sound;
  s.Connect(links);
  EXPECT_GT(RunToEnd(s, 20), 0);
  EXPECT_EQ(s.m_variables->Get(kDone), 1);
  using Opened = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(host.effects.opened, (Opened{{"SE01", false}, {"SE02", false}})) << "no second try, none for -3";
  EXPECT_EQ(host.voices.opened, (Opened{{"V001", true}}));
  // The 1 is SE01 on channel 33 - 32, the 32 is voice V001, which lies just past the effect
  // channels 0 to 31. The miss and the -3 leave no load.
  EXPECT_EQ(sound.loads, (std::vector<int32_t>{1, 32})) << "channel 1 for 33; SE02 not loaded";
  EXPECT_STREQ(s.m_voiceName, "V001");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PelimInterpreterTest, Op0EndsAndOp55OfTenBytesStopsWithItsMessage) {
  ScenarioWriter w;
  // The operands are 1 + 1 + 5 = 7 bytes here and 1 + 1 + 6 = 8 bytes in the second op 55, two
  // less than the lengths 9 and 10 stated with them. The two done variables behind them show on
  // which side of the limit the script stops.
  w.OpWithLength(55, Operands().U8(9).U8(0).Raw(Bytes(5, 0)), 9, fixtures::LengthForm::kShort);
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1));
  w.OpWithLength(55, Operands().U8(9).U8(0).Raw(Bytes(6, 0)), 10, fixtures::LengthForm::kShort);
  w.Op(kOpSetVariable, Operands().U16(kDone + 1).Val(1)).Op(0);
  auto s = Begin(w);
  EXPECT_GT(RunToEnd(*s, 20), 0);
  EXPECT_EQ(s->m_variables->Get(kDone), 1) << "op 55 of 9 bytes runs";
  EXPECT_EQ(s->m_variables->Get(kDone + 1), 0) << "op 55 of 10 bytes stops";
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), Sjis("このシナリオは実行できません。"));

  ScenarioWriter end;
  // The variable is set after op 0, so a 0 in it proves that the end is final and nothing behind
  // it runs.
  end.Op(0).Op(kOpSetVariable, Operands().U16(kDone).Val(1));
  auto e = Begin(end);
  EXPECT_EQ(RunToEnd(*e, 5), 1) << "the first idle call loads START and runs op 0";
  EXPECT_EQ(e->m_variables->Get(kDone), 0);
  EXPECT_TRUE(e->HasEnded());
}

TEST_F(PelimInterpreterTest, AnOptionPagesOkWritesItsVariablesAndNoOptionValue) {
  ScenarioWriter w;
  auto s = RunToDone(w);
  engine::OptionPageSet* pages = s->OptionPages();
  ASSERT_NE(pages, nullptr);
  // The page set writes variables straight through to the script, while a header value is not
  // kept: after storing 7 the query still answers -1.
  pages->SetVariable(12, 5);
  pages->SetHeaderValue(3, 7);
  EXPECT_EQ(s->m_variables->Get(12), 5);
  EXPECT_EQ(pages->HeaderValue(3), -1);
}

// --- The step -------------------------------------------------------------------------------

TEST_F(PelimInterpreterTest, TheFirstIdleStepLoadsStartBeforeAnyInstruction) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  auto s = Begin(w);
  EXPECT_EQ(s->m_scenarioName[0], 0);
  // An idle call is taken apart here: ResumeWait loads START and makes the state ready, Step then
  // executes. Calling the two by hand lets the test look at the state in between.
  ASSERT_EQ(s->ResumeWait(platform_->clock().Now()), 1u);
  EXPECT_STREQ(s->m_scenarioName, "START");
  EXPECT_EQ(s->GetWaitState(), engine::kStateReady);
  EXPECT_EQ(s->m_variables->Get(kDone), 0) << "no instruction ran yet";
  EXPECT_EQ(s->Step(), 1u);
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
}

TEST_F(PelimInterpreterTest, NoInstructionRunsWhileTheHistoryViewIsOpen) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  auto s = Begin(w, {{"LOADSYS", ScenarioWriter().Op(0).Build()}});
  stand_ins_.host.log_window_open = true;
  // The entry is queued before the first idle call, so both kinds of work are waiting while the
  // view is open. START itself is still loaded; what is held back is its first instruction and the
  // jump.
  s->SetPendingJump("LOADSYS");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_EQ(s->m_variables->Get(kDone), 0);
  EXPECT_STREQ(s->m_scenarioName, "START") << "nor the queued entry";
  stand_ins_.host.log_window_open = false;
  // Takes the queued jump back by hand. Left in place, LOADSYS would run first, and its op 0 would
  // end the run before START sets its variable.
  s->m_pendingJump = 0;
  EXPECT_GT(RunToEnd(*s, 5), 0);
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
}

TEST_F(PelimInterpreterTest, AQueuedLoadsysRunsAtTheNextStepAndReturnsAfterTheInstruction) {
  ScenarioWriter start, sys;
  start.Op(kOpSetVariable, Operands().U16(1).Val(1));
  start.Op(kOpSetVariable, Operands().U16(2).Val(2)).Op(0);
  sys.Op(kOpSetVariable, Operands().U16(3).Val(3)).Op(3);
  auto s = Begin(start, {{"LOADSYS", sys.Build()}});
  // The first idle call loads START and runs one instruction, so variable 1 is set and variable 2
  // is not. That leaves a defined point between two instructions at which the entry is queued.
  ASSERT_EQ(IdleCall(*s), 1u);
  ASSERT_EQ(s->m_variables->Get(1), 1);
  s->SetPendingJump("LOADSYS");
  EXPECT_EQ(IdleCall(*s), 1u);
  EXPECT_STREQ(s->m_scenarioName, "LOADSYS");
  EXPECT_EQ(s->m_pendingJump, 0);
  EXPECT_EQ(s->m_variables->Get(2), 0) << "START's next instruction waits";
  EXPECT_GT(RunToEnd(*s, 10), 0);
  EXPECT_EQ(s->m_variables->Get(3), 3);
  EXPECT_EQ(s->m_variables->Get(2), 2) << "op 3 came back to the instruction after the first";
  EXPECT_EQ(s->m_stopped, 0u);
}

TEST_F(PelimInterpreterTest, APopupEntryComesBackToTheInstructionThatWasExecuting) {
  ScenarioWriter start, menu;
  start.Op(kOpStartTimer, Operands().Val(600000));
  // Taken before op 242 is written, so it is the offset of the wait itself and not of the
  // instruction after it. The timer value is large enough that the wait cannot run out during the
  // test.
  const uint32_t wait_at = start.Offset();
  start.Op(kOpWaitTimer).Op(0);
  menu.Op(kOpSetVariable, Operands().U16(4).Val(4)).Op(212).Op(0);
  auto s = Begin(start, {{"PPMENU1", menu.Build()}});
  for (int i = 0; i < 3; ++i) IdleCall(*s);
  ASSERT_EQ(s->GetWaitState(), kOpWaitTimer);
  // Has to come before the entry is run, since it stores the place op 212 goes back to. While a
  // wait is in force that is the waiting instruction; returning one further would meet op 0 and
  // end START with the timer still running.
  s->RememberPopupReturn();
  EXPECT_EQ(s->m_popupReturnOffset, wait_at);
  s->RunPopupEntry(0);
  EXPECT_STREQ(s->m_scenarioName, "PPMENU1");
  // Stops at the first call that is back in START, with at most three calls, so the position is
  // read before the wait is executed again.
  for (int i = 0; i < 3 && std::string(s->m_scenarioName) != "START"; ++i) IdleCall(*s);
  EXPECT_EQ(s->m_variables->Get(4), 4);
  EXPECT_STREQ(s->m_scenarioName, "START");
  EXPECT_EQ(s->m_pc, wait_at) << "on the wait again";
}

TEST_F(PelimInterpreterTest, EncipheredScenariosLoadWithPelimsTables) {
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0);
  fixtures::ScenarioOptions o;
  o.encipher = true;
  o.cipher = &PelimCipher();
  auto s = Begin(w, {}, o);
  EXPECT_GT(RunToEnd(*s, 5), 0);
  EXPECT_EQ(s->m_variables->Get(kDone), 1);
  EXPECT_EQ(s->m_stopped, 0u);
  // The counter-check on the same START file: KOLVEN's context cannot read it and variable 200
  // stays 0. Without it the test would also pass if the file had been written unenciphered.
  auto kolven = MakeContext();
  kolven->Connect(stand_ins_.Links());
  RunToEnd(*kolven, 5);
  EXPECT_EQ(kolven->m_variables->Get(kDone), 0) << "KOLVEN's tables do not open it";
}

// --- The save container ------------------------------------------------------------------

TEST_F(PelimInterpreterTest, ReadMarksComeBackInTheNextRunAndADamagedEntryLeavesThemUnread) {
  ScenarioWriter first;
  first.Op(165, Operands().I32(99));
  {
    // The context lives in its own block, so it is gone before the next run begins and the marks
    // can come from the container alone. The bits are set directly, in place of messages being
    // shown.
    auto s = RunToDone(first);
    ASSERT_EQ(s->m_variables->Get(kDone), 1);
    s->m_globalFlags->SetBit(5, 1);
    s->m_globalFlags->SetBit(6, 1);
    s->WritePersistentData();
  }
  ScenarioWriter next;
  // Op 165 comes first, as it brings in the marks that op 167 then asks for. The queries put mark
  // 5 into variable 1 and mark 7, which was not set, into variable 2.
  next.Op(165, Operands().I32(99)).Op(167, Operands().U16(1).Val(5)).Op(167, Operands().U16(2).Val(7));
  {
    auto s = RunToDone(next);
    EXPECT_EQ(s->m_variables->Get(kDone), 1);
    EXPECT_EQ(s->m_variables->Get(1), 1) << "mark 5 read";
    EXPECT_EQ(s->m_variables->Get(2), 0) << "mark 7 unread";
  }
  // Entry 32 is replaced by a block that cannot be read as marks. The run is expected to treat
  // this as "nothing read yet": all 100 marks clear, no message box and no stop.
  PutContainer(ContainerFile({{30, FlagRecord(8, {})}, {32, fixtures::ReadMarkBlock({0x81, 0xA7})}}));
  auto s = RunToDone(next);
  EXPECT_EQ(s->m_variables->Get(kDone), 1) << "the script goes on";
  EXPECT_EQ(s->m_stopped, 0u);
  for (int32_t i = 0; i < 100; ++i) EXPECT_FALSE(s->m_globalFlags->TestBit(i)) << i;
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PelimInterpreterTest, FlagRangesGoThroughTheContainer) {
  // Op 56 on a container whose entry 30 is 0: the flag block after the slot
  // and before the variable block.
  const Bytes slot(40, 0x5A);
  PutContainer(ContainerFile({{0, slot}, {31, VariableRecord(4, {1, 2, 3, 4})}}));
  ScenarioWriter save;
  save.Op(56, Operands().U16(2).U16(9));
  // Begin and not RunToDone, because the flags must be set between connecting and the first idle
  // call. Bits 3 and 5 lie inside the saved range 2 to 9.
  auto saver = Begin(save.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0));
  saver->m_flags->SetBit(3, 1);
  saver->m_flags->SetBit(5, 1);
  EXPECT_GT(RunToEnd(*saver, 10), 0);
  const dorva::ContainerIndex index = dorva::IndexOf(ContainerBytes());
  EXPECT_GT(index[30], index[0]);
  EXPECT_LT(index[30], index[31]);
  // Op 57 brings the range back.
  ScenarioWriter load;
  load.Op(57, Operands().U16(2).U16(9));
  // A fresh context, so flags 3 and 5 can be set only by what op 57 read. The loop checks both
  // ends of the range, 2 and 9, as clear.
  auto loader = RunToDone(load);
  for (int32_t i = 2; i <= 9; ++i) EXPECT_EQ(loader->m_flags->TestBit(i), i == 3 || i == 5) << i;
  // Op 57 without a container clears its range.
  std::filesystem::remove(ContainerPath());
  ScenarioWriter clear;
  clear.Op(57, Operands().U16(2).U16(9));
  auto cleared = Begin(clear.Op(kOpSetVariable, Operands().U16(kDone).Val(1)).Op(0));
  // One flag outside the range and one inside it: with the file gone, 2 to 9 are cleared, so flag
  // 4 goes and flag 1 has to survive.
  cleared->m_flags->SetBit(1, 1);
  cleared->m_flags->SetBit(4, 1);
  EXPECT_GT(RunToEnd(*cleared, 10), 0);
  EXPECT_TRUE(cleared->m_flags->TestBit(1));
  EXPECT_FALSE(cleared->m_flags->TestBit(4));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PelimInterpreterTest, Op73StoresIntoEntry31AndNothingElse) {
  PutContainer(ContainerFile({{30, FlagRecord(16, {})}, {31, VariableRecord(4, {0, 0, 0, 0})}}));
  ScenarioWriter w;
  w.Op(kOpSetVariable, Operands().U16(20).Val(77)).Op(kOpSetVariable, Operands().U16(21).Val(-5));
  // Stores two values from variable 20 on, beginning at persistent index 1: 77 and -5 land in
  // places 1 and 2 of the four, giving {0, 77, -5, 0}. The whole file is compared byte for byte,
  // so a change to entry 30 or to the layout would show as well.
  w.Op(73, Operands().Val(1).Val(20).Val(2).U8(1));
  auto s = RunToDone(w);
  EXPECT_EQ(s->m_persistentVariableCount, 4);
  EXPECT_EQ(s->m_persistentFlagCount, 16);
  EXPECT_EQ(ContainerBytes(), ContainerFile({{30, FlagRecord(16, {})}, {31, VariableRecord(4, {0, 77, -5, 0})}}));
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "SORBE.SAV"));
  // Op 74 reads it back into other variables.
  ScenarioWriter back;
  // The targets 30 and 31 differ from the sources 20 and 21, and the context is new, so the values
  // can come from the container alone.
  back.Op(74, Operands().Val(1).Val(30).Val(2).U8(1));
  auto r = RunToDone(back);
  EXPECT_EQ(r->m_variables->Get(30), 77);
  EXPECT_EQ(r->m_variables->Get(31), -5);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace pelim::testing
